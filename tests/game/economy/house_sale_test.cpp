// Homes for sale: the seller's line, the buy button and its caption, the
// purchase with the price exactly or one short, and what a sold home leaves.
#include <gtest/gtest.h>

#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/game/economy/property_fixture.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::PropertyCity;

// A game in which the realtor has been heard, so the homes are for sale.
struct ForSale {
    // Each ForSale owns its own harness and city, so a test that builds one per case starts from
    // fresh preferences and a newly built scene.
    Harness h;
    PropertyCity city;

    // The preferences go in before load_fixture, because the homes read language, name, money and
    // the realtor flag as the scene comes up; the one step then runs the first frame, so a test
    // begins with lines and buttons already settled. Language 0 gives English texts and 1 gives
    // Russian.
    explicit ForSale(float language = 0.0f, std::int32_t money = 0, std::string_view walker = "Player") {
        h.prefs().set_float("language", language);
        h.prefs().set_string("playername_save", "Anya");
        set_flag(h.prefs(), keys::sentence_buy_house_save);
        write(h.prefs(), keys::moneys_save, money);
        h.load_fixture([&](Scene& s) { city.build(s, walker); });
        h.step();
    }
    // Houses are numbered from 1 and the array from 0, so house 3 is homes[2]. A house of 0 would
    // turn into a huge index after the cast; pass only 1 to 3.
    PropertyCity::Home& home(int house) { return city.homes[static_cast<std::size_t>(house - 1)]; }
};

TEST(HouseSale, BuysWithExactlyThePriceAndNotWithOneLess) {
    struct Case {
        int house;
        std::int32_t money;
        bool buys;
        const char* caption;
    };
    // Each price is tried exactly and one short, which catches a comparison that is off by one.
    // The last row has money to spare, so the price and not the whole purse must go: 25000 - 4000
    // leaves 21000.
    const Case cases[] = {
        {1, 10000, true, "Buy for 10,000"}, {1, 9999, false, "Not enough money"},
        {2, 7000, true, "Buy for 7,000"},   {2, 6999, false, "Not enough money"},
        {3, 4000, true, "Buy for 4,000"},   {3, 3999, false, "Not enough money"},
        {3, 25000, true, "Buy for 4,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "house " << c.house << " with " << c.money);
        ForSale f(0.0f, c.money);
        PropertyCity::Home& home = f.home(c.house);
        ASSERT_TRUE(home.object && home.object->active());
        EXPECT_FALSE(home.button->active_self()) << "no button before the player is at the door";
        f.city.stand_at(f.h, PropertyCity::home_at(c.house));
        ASSERT_TRUE(home.button->active_self());
        EXPECT_EQ(home.caption->text, c.caption);

        // The garage's screen and its shop, shut until a purchase falls short.
        GameObject& garage_screen = f.h.scene().create_object("ui_garage");
        GameObject& shop = f.h.scene().create_object("ui_shoppanel");
        // Both panels start inactive, so finding them open after the click can only be the doing
        // of the refused purchase.
        garage_screen.set_active(false);
        shop.set_active(false);
        f.city.garage->ui_garage = &garage_screen;
        f.city.garage->ui_shoppanel = &shop;

        home.sale->ButtonBuyHouse();
        const house_sale::HouseRow& row = *house_sale::row(c.house);
        // A refused purchase must cost nothing: house 1 with 10000 leaves 0, with 9999 it leaves
        // 9999.
        const std::int32_t left = c.buys ? c.money - row.price : c.money;
        EXPECT_EQ(Garage_controller::moneys, left);
        EXPECT_EQ(is_set(f.h.prefs(), row.owned), c.buys);
        EXPECT_EQ(home.owned->active_self(), c.buys);
        EXPECT_EQ(home.marker->active_self(), !c.buys);
        EXPECT_EQ(home.button->active_self(), !c.buys);
        EXPECT_EQ(UIGame_promt::prompt_active, c.buys);
        const AudioSource* source = home.object->get_component<AudioSource>();
        // One short, the button is no dead end: the garage opens on its shop.
        EXPECT_EQ(garage_screen.active_self(), !c.buys);
        EXPECT_EQ(shop.active_self(), !c.buys);
        if (c.buys) {
            ASSERT_TRUE(source->clip());
            EXPECT_EQ(source->clip()->name(), "buy");
            // The counter in memory was checked above; this reads the store, with no frame run
            // since the click, so the write has to happen inside ButtonBuyHouse itself.
            EXPECT_EQ(read(f.h.prefs(), keys::moneys_save), left) << "the price is kept at once";
            EXPECT_TRUE(UIGame_promt::prompt_stopactive);
            EXPECT_EQ(UIGame_promt::prompt_nomber, row.prompt);
            EXPECT_EQ(home.line->text, "Great deal, here are your keys. Goodbye, Anya!");
            // The purchase only asks for the income; the garage controller takes up the request in
            // its next frame, so asking without this step would be too early.
            f.h.step();
            EXPECT_TRUE(f.city.garage->house_income_running(c.house));
            // The volume is off: standing there brings no button back.
            f.city.stand_at(f.h, PropertyCity::home_at(c.house), 10);
            EXPECT_FALSE(home.button->active_self());
        } else {
            EXPECT_FALSE(f.city.garage->house_income_running(c.house));
            // Stricter than the flag reading as unset: a refusal must not write the key at all,
            // not even with a false value.
            EXPECT_FALSE(f.h.prefs().has_key(row.owned.name));
        }
        // The other homes are untouched either way.
        for (int other = 1; other <= 3; ++other)
            if (other != c.house) {
                EXPECT_FALSE(f.home(other).owned->active_self()) << other;
            }
    }
}

TEST(HouseSale, TheCaptionFollowsTheMoneyAndTheLanguage) {
    ForSale f(1.0f, 500);
    PropertyCity::Home& home = f.home(1);
    f.city.stand_at(f.h, PropertyCity::home_at(1));
    EXPECT_EQ(home.caption->text, "Не хватает денег");
    Garage_controller::moneys = 10000;  // a coin while standing there
    f.h.step(2);
    // The Russian text parts the thousands with a no-break space where the English one has a
    // comma. The escape takes exactly four hex digits, so the three zeros after it are ordinary
    // text.
    EXPECT_EQ(home.caption->text, "Купить за 10\u00A0000");
    f.city.walk_off(f.h, PropertyCity::home_at(1) + glm::vec3(0, 2, -5));
    EXPECT_FALSE(home.button->active_self()) << "leaving the volume hides the button";
}

TEST(HouseSale, OnlyThePlayerOnFootBringsUpTheButton) {
    // The purse of 20000 is well above the 7000 asked for house 2, so lack of money cannot be what
    // keeps the button away.
    for (const char* tag : {"Vehicle", "Human"}) {
        ForSale f(0.0f, 20000, tag);
        f.city.stand_at(f.h, PropertyCity::home_at(2), 10);
        EXPECT_FALSE(f.home(2).button->active_self()) << tag;
    }
}

TEST(HouseSale, TheSellersLineNamesThePlayerInTheirLanguage) {
    struct Case {
        float language;
        int house;
        const char* line;
    };
    const Case cases[] = {
        {0.0f, 2, "I'm glad to see you, Anya! The city centre and excellent transport links. This apartment sells for "
                  "7,000. Every minute you are in the game, it will bring you 60 money."},
        {1.0f, 3, "Рад тебя видеть, Anya! Хм, это, мягко говоря, вариант для не слишком богатых людей: комната в "
                  "общежитии за 4\u00A0000. Каждую минуту, пока ты в игре, она будет приносить тебе 40 денег."},
    };
    for (const Case& c : cases) {
        ForSale f(c.language);
        // The line is complete right after loading, before anyone comes near; distance decides
        // only whether its panel shows. Price and income in the text belong to the house: 7,000
        // and 60 for house 2, 4000 and 40 for house 3.
        EXPECT_EQ(f.home(c.house).line->text, c.line);
        EXPECT_EQ(f.home(c.house).sale->dialog_stage, c.house);
    }
}

TEST(HouseSale, TheSellerSpeaksWithinTwentyOfTheCameraCheckedEveryHalfSecond) {
    ForSale f;
    PropertyCity::Home& home = f.home(1);
    const glm::vec3 at = PropertyCity::home_at(1);
    // The camera alone is moved here, as the distance is measured from it and not from the player.
    // 19.9 is inside and exactly 20 is already outside, so the comparison is a strict less-than.
    f.city.camera->transform().set_position(at + glm::vec3(0.0f, 0.0f, 19.9f));
    f.h.step_seconds(0.5);
    EXPECT_TRUE(home.dialog->active_self());
    f.city.camera->transform().set_position(at + glm::vec3(0.0f, 0.0f, 20.0f));
    // Five frames at sixty a second last about 0.08 s, well short of the next half-second check,
    // so the panel still shows the earlier answer.
    f.h.step(5);
    EXPECT_TRUE(home.dialog->active_self()) << "until the next check";
    f.h.step_seconds(0.5);
    EXPECT_FALSE(home.dialog->active_self());
}

TEST(HouseSale, ASoldHomeGoesOnlyOnceTheCameraIsFortyAway) {
    ForSale f(0.0f, 7000);
    PropertyCity::Home& home = f.home(2);
    const glm::vec3 at = PropertyCity::home_at(2);
    f.city.stand_at(f.h, at);
    home.sale->ButtonBuyHouse();
    f.city.walk_off(f.h, at + glm::vec3(0.0f, 0.0f, 39.0f));
    // Far longer than the 2.6 s that suffice below, so the home's survival here is due to the
    // distance of 39 and not to a check that has yet to come.
    f.h.step_seconds(6.0);
    EXPECT_TRUE(home.object) << "the seller thanks the player while they are near";
    f.city.camera->transform().set_position(at + glm::vec3(0.0f, 0.0f, 41.0f));
    f.h.step_seconds(2.6);
    EXPECT_FALSE(home.object);
    EXPECT_FALSE(home.button) << "its button goes with it";
    EXPECT_TRUE(home.owned && home.owned->active_self());
    // The dialog panel and the owned marker are not part of the home object: they outlive it, so
    // the panel has to be switched off explicitly or the parting line would stay on screen.
    EXPECT_FALSE(home.dialog->active_self());
}

TEST(HouseSale, AHomeBoughtInAnEarlierRunNeverOffersItselfAgain) {
    // Set up by hand because ForSale leaves no room for the owned flag, which has to be in the
    // store before the scene loads.
    Harness h;
    PropertyCity city;
    set_flag(h.prefs(), keys::sentence_buy_house_save);
    set_flag(h.prefs(), keys::purchased_house3_save);
    write(h.prefs(), keys::moneys_save, 50000);
    h.load_fixture([&](Scene& s) { city.build(s); });
    h.step();
    EXPECT_FALSE(city.homes[2].object);
    EXPECT_FALSE(city.homes[2].button);
    EXPECT_TRUE(city.homes[2].owned->active_self());
    city.stand_at(h, PropertyCity::home_at(3), 10);
    // Nine seconds hold six paydays of 1.5 s. The few frames run before them do not reach the
    // seventh at 10.5 s, so the total stays exact.
    h.step_seconds(9.0);
    EXPECT_EQ(Garage_controller::moneys, 50000 + 6) << "nothing taken; only its income (1 every 1.5 s) came in";
}

}  // namespace
}  // namespace talmesa
