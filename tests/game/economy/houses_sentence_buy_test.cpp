// The realtor: the greeting in a new game, the answer, the homes shown and
// the realtor gone; and at every load the property given back, with one
// income per owned home, whether or not the realtor was heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/save_keys.hpp"
#include "tests/game/economy/property_fixture.hpp"

namespace talmesa {
namespace {

using testing::Harness;
using testing::PropertyCity;

// The harness outlives every load and keeps its preferences, so calling load again acts as the
// next run of the same saved game.
struct Game {
    Harness h;
    PropertyCity city;

    void load(std::string_view walker = "Player") {
        h.load_fixture([&](Scene& s) {
            // Starts from an empty city, so that no handle or pointer into the previous scene is
            // left over. Anything a test took from the city before a load must be fetched again
            // after it.
            city = PropertyCity{};
            city.build(s, walker);
        });
        h.step();
    }
    // Without the realtor's flag in the store this first load is a new game. Tests that need
    // another state write their preferences afterwards and call load a second time.
    Game(int character, float language, std::string_view walker = "Player") {
        write(h.prefs(), keys::sexual_character, character);
        h.prefs().set_float("language", language);
        h.prefs().set_string("playername_save", "Sasha");
        load(walker);
    }
};

TEST(HousesSentenceBuy, GreetsByNameAsTheChosenCharacter) {
    struct Case {
        int character;
        float language;
        const char* greeting;  // empty: none written
        const char* answer;
    };
    // Character 1 is addressed in the masculine and 2 in the feminine. In Russian that changes the
    // verb and the answer as well (Понял, Поняла), while the English answer is the same for both.
    // With no character chosen, 0, both texts stay empty.
    const Case cases[] = {
        {1, 0.0f, "Hello, handsome Sasha! I haven't seen you here before: have you just moved here? Several houses "
                  "are for sale in our city.", "Got it"},
        {2, 0.0f, "Hello, beautiful Sasha! I haven't seen you here before: have you just moved here? Several houses "
                  "are for sale in our city.", "Got it"},
        {1, 1.0f, "Привет, красавчик Sasha! Я тебя раньше тут не видел: ты недавно переехал? В нашем городе как раз "
                  "продаётся несколько домов.", "Понял"},
        {2, 1.0f, "Привет, красавица Sasha! Я тебя раньше тут не видел: ты недавно переехала? В нашем городе как раз "
                  "продаётся несколько домов.", "Поняла"},
        {0, 1.0f, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "character " << c.character << " language " << c.language);
        Game g(c.character, c.language);
        EXPECT_EQ(g.city.agent_line->text, c.greeting);
        EXPECT_FALSE(g.city.agent_button->active_self());
        g.city.stand_at(g.h, PropertyCity::kRealtorAt);
        // This holds for character 0 too: the button comes up with an empty caption, so a player
        // without a chosen character can still answer and get to the homes.
        EXPECT_TRUE(g.city.agent_button->active_self());
        EXPECT_EQ(g.city.agent_caption->text, c.answer);
    }
}

TEST(HousesSentenceBuy, HomesStayHiddenUntilTheAnswerThenShowAndTheRealtorLeaves) {
    Game g(2, 0.0f);
    // The objects exist but are inactive. The test reads active() and not merely whether the
    // handle is set, since a missing home would be another state: one already owned.
    for (const auto& home : g.city.homes) EXPECT_FALSE(home.object->active()) << "hidden in a new game";
    g.city.stand_at(g.h, PropertyCity::kRealtorAt);
    // Half a second lets the periodic distance check run at least once; the panel does not open in
    // the very frame the player arrives.
    g.h.step_seconds(0.5);
    EXPECT_TRUE(g.city.agent_dialog->active_self()) << "the greeting shows near him";
    // No frame is run between this call and the checks below, so the new line, the homes, the flag
    // and the prompt all have to be set within the call.
    g.city.agent->ButtonUnderstand();
    EXPECT_EQ(g.city.agent_line->text,
              "Wait, I'll mark them on your map... There, done. I hope you find yourself something decent. See you "
              "again, Sasha!");
    for (const auto& home : g.city.homes) EXPECT_TRUE(home.object->active());
    EXPECT_TRUE(is_set(g.h.prefs(), keys::sentence_buy_house_save));
    EXPECT_TRUE(UIGame_promt::prompt_active && UIGame_promt::prompt_stopactive);
    EXPECT_EQ(UIGame_promt::prompt_nomber, UIGame_promt::kSentenceBuyHouse);
    EXPECT_FALSE(g.city.agent_button->active_self());
    g.h.step(10);
    EXPECT_FALSE(g.city.agent_button->active_self()) << "standing there brings no answer back";

    g.city.walk_off(g.h, PropertyCity::kRealtorAt + glm::vec3(0.0f, 0.0f, 39.0f));
    // The realtor follows the same rule as a sold home: at 39 from the camera he stays however
    // long one waits, at 41 he is removed within 2.6 s.
    g.h.step_seconds(5.0);
    EXPECT_TRUE(g.city.realtor);
    g.city.camera->transform().set_position(PropertyCity::kRealtorAt + glm::vec3(0.0f, 0.0f, 41.0f));
    g.h.step_seconds(2.6);
    EXPECT_FALSE(g.city.realtor);
    EXPECT_FALSE(g.city.agent_button);
    // The panel is not destroyed with the realtor, so it must have been hidden before he went.
    EXPECT_FALSE(g.city.agent_dialog->active_self());

    // Heard once per saved game: the next load has the homes for sale and no realtor.
    g.load();
    EXPECT_FALSE(g.city.realtor);
    for (const auto& home : g.city.homes) EXPECT_TRUE(home.object && home.object->active());
}

// A home for sale near his stand: walking from the realtor to its door, the
// seller's panel takes the place of his parting line instead of lying under it.
TEST(HousesSentenceBuy, ASellerSpeakingHidesTheRealtorsParting) {
    Game g(1, 0.0f);
    // Moves the first home to x = 30, near enough to the realtor for the two speaking ranges of 20
    // to overlap between them, yet far enough that each also has ground of its own.
    g.city.homes[0].object->transform().set_position({30.0f, 0.0f, 0.0f});
    g.city.stand_at(g.h, PropertyCity::kRealtorAt);
    g.city.agent->ButtonUnderstand();
    g.h.step_seconds(1.0);
    EXPECT_TRUE(g.city.agent_dialog->active_self()) << "his line near him";
    EXPECT_FALSE(g.city.homes[0].dialog->active_self());

    // Halfway, within 20 of both: the seller speaks, the realtor waits.
    g.city.walk_off(g.h, {15.0f, 2.0f, 0.0f});
    // From (15, 2, 0) the home at (30, 0, 0) is about 15.1 away, within its range. One second
    // covers the half-second checks of both speakers, so the outcome does not hang on which of
    // them looks first.
    g.h.step_seconds(1.0);
    EXPECT_TRUE(g.city.homes[0].dialog->active_self());
    EXPECT_FALSE(g.city.agent_dialog->active_self());

    // Back by the realtor, out of the seller's reach: his line again.
    g.city.walk_off(g.h, {-5.0f, 2.0f, 0.0f});
    // From (-5, 2, 0) the home is about 35 away, so its seller falls silent and the realtor's
    // panel has to come back by itself.
    g.h.step_seconds(1.0);
    EXPECT_FALSE(g.city.homes[0].dialog->active_self());
    EXPECT_TRUE(g.city.agent_dialog->active_self());
}

TEST(HousesSentenceBuy, OnlyThePlayerBringsUpTheAnswer) {
    Game g(1, 0.0f, "Vehicle");
    g.city.stand_at(g.h, PropertyCity::kRealtorAt, 10);
    EXPECT_FALSE(g.city.agent_button->active_self());
}

TEST(HousesSentenceBuy, EveryLoadGivesBackTheOwnedHomesTheirPlatesAndOneIncomeEach) {
    struct Case {
        std::vector<int> owned;
        bool heard;
        std::int32_t per_minute;
    };
    // The homes bring 100, 60 and 40 a minute, so houses 1 and 3 together make 140 and all three
    // 200. House 2 appears both with and without the realtor heard, because owning a home must not
    // depend on that flag.
    const Case cases[] = {
        {{}, false, 0},        {{}, true, 0},         {{2}, true, 60},         {{2}, false, 60},
        {{1, 3}, true, 140},   {{1, 2, 3}, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.owned.size() << " owned, heard " << c.heard);
        Game g(1, 0.0f);
        if (c.heard) set_flag(g.h.prefs(), keys::sentence_buy_house_save);
        for (int house : c.owned) set_flag(g.h.prefs(), house_sale::row(house)->owned);
        // Starts the purse at zero, so that the final amount is income alone.
        write(g.h.prefs(), keys::moneys_save, 0);
        g.load();
        EXPECT_EQ(static_cast<bool>(g.city.realtor), !c.heard);
        for (int house = 1; house <= 3; ++house) {
            const bool owned = std::find(c.owned.begin(), c.owned.end(), house) != c.owned.end();
            const auto& home = g.city.homes[static_cast<std::size_t>(house - 1)];
            EXPECT_EQ(home.owned->active_self(), owned) << house;
            EXPECT_EQ(static_cast<bool>(home.object), !owned) << house << ": a home owned is no longer for sale";
            if (!owned) {
                // A home not owned is there in either case but stays inactive until the realtor
                // was heard: with house 2 owned and nobody heard, homes 1 and 3 exist and are
                // hidden, and home 2 is gone.
                EXPECT_EQ(home.object->active(), c.heard) << house;
            }
            EXPECT_EQ(g.city.garage->house_income_running(house), owned) << house;
        }
        // The plates carry the player's name in every case, also on homes not owned; whether they
        // can be seen is up to the owned object checked above.
        EXPECT_EQ(g.city.homes[0].plate->text, "House owner: Sasha");
        EXPECT_EQ(g.city.homes[1].plate->text, "Apartment No.57 Owner: Sasha");
        EXPECT_EQ(g.city.homes[2].plate->text, "Room No.6 Owner: Sasha");
        // Three minutes hold a whole number of every home's period.
        g.h.step_seconds(180.0);
        // An exact total also catches an income started twice: house 2 alone must give 180 here,
        // and two runs of it would give 360.
        EXPECT_EQ(Garage_controller::moneys, 3 * c.per_minute);
    }
}

TEST(HousesSentenceBuy, AHomeBoughtDuringPlayAndRestoredAtTheNextLoadEarnsOnceEachTime) {
    Game g(2, 1.0f);
    // Exactly the price of house 2, so the purchase empties the purse and each later amount is
    // income. Both values need the load that follows to take effect.
    write(g.h.prefs(), keys::moneys_save, 7000);
    set_flag(g.h.prefs(), keys::sentence_buy_house_save);
    g.load();
    g.city.stand_at(g.h, PropertyCity::home_at(2));
    g.city.homes[1].sale->ButtonBuyHouse();
    ASSERT_EQ(Garage_controller::moneys, 0);
    g.h.step();  // the garage controller takes the request; the first payday is a second later
    g.h.step_seconds(60.0);
    EXPECT_EQ(Garage_controller::moneys, 60);
    // Stored by hand so that the next load starts from 60 and the last total covers both spells.
    write(g.h.prefs(), keys::moneys_save, Garage_controller::moneys);  // the world controller's save
    g.load();
    EXPECT_EQ(g.city.homes[1].plate->text, "Квартира №57 Владелец: Sasha");
    g.h.step_seconds(60.0);
    // 60 kept plus 60 earned. Had the purchase's income survived the load beside the restored one,
    // this would be 180.
    EXPECT_EQ(Garage_controller::moneys, 120);
}

}  // namespace
}  // namespace talmesa
