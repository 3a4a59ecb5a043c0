// What owned houses pay through the garage controller: each flag starts one
// income, paydays land on the frame they fall due, and long play pays exactly
// what the houses promise.
#include <gtest/gtest.h>

#include <array>

#include "game/garage/Garage_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

struct Incomes {
    Harness h;
    Garage_controller* g = nullptr;

    Incomes() {
        h.load_fixture([&](Scene& s) { g = &s.create_object("Garage_controller").add_component<Garage_controller>(); });
        h.step();
        Garage_controller::moneys = 0;
    }
    void raise(int house) {
        bool* flags[] = {&g->add_money_forPurchaseHouse1, &g->add_money_forPurchaseHouse2,
                         &g->add_money_forPurchaseHouse3};
        *flags[house - 1] = true;
    }
};

TEST(HouseIncome, EachHousePaysOnTheFrameItsPeriodEnds) {
    struct Case {
        int house;
        int frames;  // the period in frames of 1/60 s
        int money;
        int per_minute;
    };
    // Three minutes hold a whole number of every period.
    const Case cases[] = {{1, 108, 3, 100}, {2, 60, 1, 60}, {3, 90, 1, 40}};
    for (const Case& c : cases) {
        Incomes in;
        in.raise(c.house);
        in.h.step();  // the flag is taken and the wait begins
        EXPECT_FALSE(in.g->add_money_forPurchaseHouse1 || in.g->add_money_forPurchaseHouse2 ||
                     in.g->add_money_forPurchaseHouse3)
            << "lowered in the frame it is taken";
        EXPECT_TRUE(in.g->house_income_running(c.house));
        in.h.step(c.frames - 1);
        EXPECT_EQ(Garage_controller::moneys, 0) << "house " << c.house << ": nothing before the first period";
        in.h.step();
        EXPECT_EQ(Garage_controller::moneys, c.money) << "house " << c.house;
        in.h.step(3 * 60 * 60 - c.frames - 1);
        EXPECT_EQ(Garage_controller::moneys, 3 * c.per_minute - c.money) << "house " << c.house;
        in.h.step();
        EXPECT_EQ(Garage_controller::moneys, 3 * c.per_minute) << "house " << c.house << " over three minutes";
    }
}

TEST(HouseIncome, ASecondRaiseForAHouseAlreadyEarningStartsNothingMore) {
    Incomes in;
    in.raise(2);
    in.h.step();
    in.raise(2);
    in.h.step();
    in.raise(2);
    in.h.step_seconds(30.0);
    EXPECT_EQ(Garage_controller::moneys, 30);
}

TEST(HouseIncome, NoFlagNoIncome) {
    Incomes in;
    in.h.step_seconds(20.0);
    EXPECT_EQ(Garage_controller::moneys, 0);
    for (int house = 1; house <= 3; ++house) EXPECT_FALSE(in.g->house_income_running(house));
}

TEST(HouseIncome, AllThreeHousesPayExactlyTwoHundredAMinuteOverAnHour) {
    Incomes in;
    for (int house = 1; house <= 3; ++house) in.raise(house);
    in.h.step();
    const std::int32_t other = 1234;  // a coin picked up meanwhile adds to the same counter
    Garage_controller::moneys += other;
    in.h.step(60 * 60 * 60);
    EXPECT_EQ(Garage_controller::moneys, other + 60 * 200);
}

TEST(HouseIncome, UnevenFramesLoseNothingOverLongPlay) {
    // Frames of a real run vary; a payday's overshoot must not be lost each
    // period, or the hour would pay less than promised.
    Incomes in;
    for (int house = 1; house <= 3; ++house) in.raise(house);
    in.h.engine().step(0.0);
    const Nanos start = in.h.engine().clock().time_ns();
    const std::array<double, 5> frames{0.011, 0.029, 0.0167, 0.043, 0.0071};
    std::size_t i = 0;
    while (in.h.engine().clock().time_ns() - start < to_nanos(3600.0) - to_nanos(0.05))
        in.h.engine().step(frames[i++ % frames.size()]);
    // Just short of the hour: every house's last payday (all fall at 3600 s) is still to come.
    EXPECT_EQ(Garage_controller::moneys, 60 * 200 - 3 - 1 - 1);
    while (in.h.engine().clock().time_ns() - start < to_nanos(3600.0)) in.h.engine().step(0.001);
    EXPECT_EQ(Garage_controller::moneys, 60 * 200);
}

}  // namespace
}  // namespace talmesa
