// The whole table of saved keys: names, types, how they are read and their
// values when absent, checked against a store.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/prefs/pref_store.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {
namespace {

// One row of the design. A double holds every Int and Float default, and each check converts it
// back to the key's own type.
struct Expected {
    const char* name;
    KeyType type;
    ReadWay way;
    double absent;  // numbers; strings are always ""
};

constexpr KeyType I = KeyType::Int, F = KeyType::Float, S = KeyType::String;
constexpr ReadWay flag = ReadWay::flag, fallback = ReadWay::fallback, plain = ReadWay::plain;

// Written out from the design, independently of the code's table.
const Expected kTable[] = {
    {"language", F, fallback, 0},  // absent: decided from the device (its own test)
    {"GameQuality", I, fallback, 1},
    {"GameSoundVolume", F, fallback, 0.7},
    {"sexual_character", I, plain, 0},
    {"playername_save", S, plain, 0},
    {"continue_save", I, flag, 0},
    {"moneys_save", I, fallback, 0},
    {"goldparts_save", I, fallback, 0},
    {"power_engine_lvl_save", I, fallback, 0},
    {"maxspeed_lvl_save", I, fallback, 0},
    {"my_wheels_save", I, fallback, 1},
    {"my_color_save", I, fallback, 1},
    {"random_color_r_save", F, fallback, 0},
    {"random_color_g_save", F, fallback, 0},
    {"random_color_b_save", F, fallback, 0},
    {"my_suspension_save", I, fallback, 1},
    {"my_tinted_save", I, fallback, 1},
    {"my_spoiler_save", I, fallback, 1},
    {"wheel2_purchased_save", I, flag, 0},
    {"wheel3_purchased_save", I, flag, 0},
    {"wheel4_purchased_save", I, flag, 0},
    {"wheel5_purchased_save", I, flag, 0},
    {"spoiler1_purchased_save", I, flag, 0},
    {"spoiler2_purchased_save", I, flag, 0},
    {"spoiler3_purchased_save", I, flag, 0},
    {"unlock_wheel3_save", I, flag, 0},
    {"unlock_wheel4_save", I, flag, 0},
    {"unlock_wheel5_save", I, flag, 0},
    {"unlock_spoiler2_save", I, flag, 0},
    {"unlock_spoiler3_save", I, flag, 0},
    {"purchased_house1_save", I, flag, 0},
    {"purchased_house2_save", I, flag, 0},
    {"purchased_house3_save", I, flag, 0},
    {"sentence_buy_house_save", I, flag, 0},
    {"startPrompt_save", I, flag, 0},
    {"nearcarPrompt_save", I, flag, 0},
    {"lostMyCarPrompt_save", I, flag, 0},
    {"player_posX", F, fallback, 986.7},
    {"player_posY", F, fallback, 20.3},
    {"player_posZ", F, fallback, 1097.4},
    {"player_rotY", F, fallback, 36.3},
    {"player_incar", I, fallback, 0},
    {"maincar_posX", F, fallback, 992.9},
    {"maincar_posY", F, fallback, 20.65},
    {"maincar_posZ", F, fallback, 1130.6},
    {"maincar_rotY", F, fallback, 90},
    {"no_rating_save", I, flag, 0},
};

// Gives the first row with this name, or nullptr if there is none. The result points into the
// table behind all_keys() and is not a copy, so that table has to outlive it.
const KeyInfo* find_key(std::string_view name) {
    for (const KeyInfo& k : all_keys())
        if (k.name == name) return &k;
    return nullptr;
}

TEST(SaveKeys, TableMatchesTheDesignExactly) {
    std::set<std::string> seen;
    // insert() reports false for a name already in the set. No repeated names, equal sizes and a
    // match for each expected row together mean that the two tables hold the same keys, so a new
    // key needs a row in both.
    for (const KeyInfo& k : all_keys()) EXPECT_TRUE(seen.insert(std::string(k.name)).second) << "twice: " << k.name;
    EXPECT_EQ(all_keys().size(), std::size(kTable)) << "no other key exists";
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.name);
        const KeyInfo* k = find_key(e.name);
        // Has to be fatal, because the lines below read through the pointer.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->type, e.type);
        EXPECT_EQ(k->way, e.way);
        // The default is a variant, and std::get throws if it holds another type than the one
        // asked for. A row whose default has the wrong type therefore fails here even if its type
        // field is right.
        switch (e.type) {
            case KeyType::Int: EXPECT_EQ(std::get<std::int32_t>(k->absent), static_cast<std::int32_t>(e.absent)); break;
            // A default such as 0.7 has no exact binary form, so the expected double is narrowed
            // to float before the two are compared.
            case KeyType::Float: EXPECT_FLOAT_EQ(std::get<float>(k->absent), static_cast<float>(e.absent)); break;
            case KeyType::String: EXPECT_EQ(std::get<std::string_view>(k->absent), ""); break;
        }
    }
}

// Reads every key through the helpers, by its row.
double read_through_helpers(const PrefStore& store, const KeyInfo& k) {
    // Rebuilds a typed key from the row, so the read goes through the same overloads that take the
    // named keys.
    switch (k.type) {
        case KeyType::Int:
            // Flags are Int keys too, so they are split off first: for them only presence counts,
            // and the result is 1 or 0 whatever number is stored.
            if (k.way == ReadWay::flag) return is_set(store, FlagKey{k.name}) ? 1 : 0;
            return read(store, IntKey{k.name, std::get<std::int32_t>(k.absent), k.way});
        case KeyType::Float: return read(store, FloatKey{k.name, std::get<float>(k.absent), k.way});
        // A string has no number to return, so its length stands in: 0 for an absent one and 3 for
        // "Max".
        case KeyType::String: return static_cast<double>(read(store, StringKey{k.name}).size());
    }
    // Reached only by a type outside the three cases. No expected value is -1, so such a key fails
    // its comparison.
    return -1;
}

TEST(SaveKeys, EmptyStoreReadsTheAbsentValuesAndWrittenValuesWin) {
    MemoryPrefStore store;
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.name);
        const KeyInfo& k = *find_key(e.name);
        // The tolerance covers the rounding of defaults kept as float. Near 1097.4 neighbouring
        // floats are about 0.00012 apart, so the error is at most about 0.00006. A default of 2048
        // or more could miss by more than 0.0001 and would need a wider limit.
        EXPECT_NEAR(read_through_helpers(store, k), e.absent, 1e-4);
    }
    // A value that equals nobody's default, written with each key's own type.
    for (const KeyInfo& k : all_keys()) {
        if (k.type == KeyType::Int) store.set_int(k.name, 7);
        if (k.type == KeyType::Float) store.set_float(k.name, 7.5f);
        if (k.type == KeyType::String) store.set_string(k.name, "Max");
    }
    for (const KeyInfo& k : all_keys()) {
        SCOPED_TRACE(std::string(k.name));
        // The flag test must come first. A flag is stored as 7 like the other Int keys but reads
        // as 1, and testing the type first would expect 7.
        const double want = k.way == ReadWay::flag ? 1 : k.type == KeyType::Int ? 7 : k.type == KeyType::Float ? 7.5 : 3;
        EXPECT_NEAR(read_through_helpers(store, k), want, 1e-4);
    }
}

TEST(SaveKeys, FlagsCountByPresenceWhateverTheValue) {
    MemoryPrefStore store;
    EXPECT_FALSE(is_set(store, keys::continue_save));
    store.set_int("continue_save", 0);
    EXPECT_TRUE(is_set(store, keys::continue_save)) << "a zero still counts as set";
    // Text under a key that the table lists as Int: the flag still counts, since neither the value
    // nor its type matters.
    store.set_string("no_rating_save", "yes");
    EXPECT_TRUE(is_set(store, keys::no_rating_save));
    ASSERT_TRUE(set_flag(store, keys::startPrompt_save));
    EXPECT_EQ(store.get_int("startPrompt_save"), 1) << "writers store 1";
}

TEST(SaveKeys, FallbackUsesAStoredZeroNotTheDefault) {
    MemoryPrefStore store;
    // The default here is 1, and 0.7 for the volume below. A reader that took zero to mean absent
    // would return those, and a player's muted sound would come back.
    write(store, keys::my_wheels_save, 0);
    EXPECT_EQ(read(store, keys::my_wheels_save), 0);
    write(store, keys::GameSoundVolume, 0.0f);
    EXPECT_EQ(read(store, keys::GameSoundVolume), 0.0f);
}

TEST(SaveKeys, LanguageIsDecidedFromTheDeviceOnceAndWritten) {
    struct Case {
        const char* device;
        float number;
    };
    // The language code decides, in either letter case and with any region after "_" or "-" left
    // out: "uk_UA" gives 1. The whole code has to match, so "rus" gives 0 although it begins with
    // "ru". An empty name also gives 0.
    const Case cases[] = {{"ru", 1}, {"uk_UA", 1}, {"be-BY", 1}, {"ro", 1}, {"RU", 1}, {"de", 0},
                          {"en_US.UTF-8", 0}, {"", 0}, {"rus", 0}, {"C", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // A new store for each device, because the first read writes its answer. With a shared
        // one, the 1 from "ru" would be returned for "de" as well.
        MemoryPrefStore store;
        EXPECT_EQ(read_language(store, c.device), c.number);
        ASSERT_TRUE(store.has_key("language"));
        EXPECT_EQ(store.get_float("language"), c.number);
    }
    // Once stored, the device no longer matters.
    MemoryPrefStore store;
    // On an empty store "uk" would give 1, so getting 0 back shows that the saved choice wins. The
    // stored value is itself a zero, which must not be taken for a missing one.
    store.set_float("language", 0.0f);
    EXPECT_EQ(read_language(store, "uk"), 0.0f);
}

}  // namespace
}  // namespace talmesa
