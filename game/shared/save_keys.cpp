/*
 * Turns the typed key constants into reads and writes on the preference store: the key's type
 * picks the overload, and for numbers its way field decides what absence means. The same constants
 * are gathered into one table for code that walks them all. The language number is special, being
 * worked out from the device and stored the first time it is read.
 */
#include "game/shared/save_keys.hpp"

#include <algorithm>
#include <cctype>
#include <span>

#include "engine/prefs/pref_store.hpp"
#include "game/shared/game_language.hpp"

namespace talmesa {

namespace {
// A flag has no default of its own; its row gets integer 0 to match the int that set_flag stores.
constexpr KeyInfo row(FlagKey k) { return {k.name, KeyType::Int, ReadWay::flag, std::int32_t{0}}; }
constexpr KeyInfo row(IntKey k) { return {k.name, KeyType::Int, k.way, k.absent}; }
constexpr KeyInfo row(FloatKey k) { return {k.name, KeyType::Float, k.way, k.absent}; }
constexpr KeyInfo row(StringKey k) { return {k.name, KeyType::String, ReadWay::plain, std::string_view{}}; }

using namespace keys;
// A key added to the header needs a row here too, or code that walks all_keys() will pass it by.
const std::array kAllKeys{
    row(language),
    row(GameQuality),
    row(GameSoundVolume),
    row(sexual_character),
    row(playername_save),
    row(continue_save),
    row(moneys_save),
    row(goldparts_save),
    row(power_engine_lvl_save),
    row(maxspeed_lvl_save),
    row(my_wheels_save),
    row(my_color_save),
    row(random_color_r_save),
    row(random_color_g_save),
    row(random_color_b_save),
    row(my_suspension_save),
    row(my_tinted_save),
    row(my_spoiler_save),
    row(wheel2_purchased_save),
    row(wheel3_purchased_save),
    row(wheel4_purchased_save),
    row(wheel5_purchased_save),
    row(spoiler1_purchased_save),
    row(spoiler2_purchased_save),
    row(spoiler3_purchased_save),
    row(unlock_wheel3_save),
    row(unlock_wheel4_save),
    row(unlock_wheel5_save),
    row(unlock_spoiler2_save),
    row(unlock_spoiler3_save),
    row(purchased_house1_save),
    row(purchased_house2_save),
    row(purchased_house3_save),
    row(sentence_buy_house_save),
    row(startPrompt_save),
    row(nearcarPrompt_save),
    row(lostMyCarPrompt_save),
    row(player_posX),
    row(player_posY),
    row(player_posZ),
    row(player_rotY),
    row(player_incar),
    row(maincar_posX),
    row(maincar_posY),
    row(maincar_posZ),
    row(maincar_rotY),
    row(no_rating_save),
};
}  // namespace

std::span<const KeyInfo> all_keys() { return kAllKeys; }

// Presence alone counts, so a flag stored as 0 would still read as set; clearing one means
// removing the key.
bool is_set(const PrefStore& store, FlagKey key) { return store.has_key(key.name); }
bool set_flag(PrefStore& store, FlagKey key) { return store.set_int(key.name, 1); }

std::int32_t read(const PrefStore& store, IntKey key) {
    if (key.way == ReadWay::plain) return store.get_int(key.name);
    // Asking has_key first tells a stored 0 from a missing key: my_wheels_save reads 0 if 0 was
    // stored, but 1 if nothing was.
    return store.has_key(key.name) ? store.get_int(key.name) : key.absent;
}

float read(const PrefStore& store, FloatKey key) {
    if (key.way == ReadWay::plain) return store.get_float(key.name);
    return store.has_key(key.name) ? store.get_float(key.name) : key.absent;
}

std::string read(const PrefStore& store, StringKey key) { return store.get_string(key.name); }

bool write(PrefStore& store, IntKey key, std::int32_t value) { return store.set_int(key.name, value); }
bool write(PrefStore& store, FloatKey key, float value) { return store.set_float(key.name, value); }
bool write(PrefStore& store, StringKey key, std::string_view value) { return store.set_string(key.name, value); }

float language_number_for_device(std::string_view device_language) {
    std::string code;
    for (char c : device_language) {
        // Region and encoding are cut off and case is folded, so "uk_UA" and "UK-ua" both become
        // "uk".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // A device in one of the game's own languages gets it.
    const std::span<const std::string_view> own = game_languages();
    // The position in the list is the stored number, so "ru" at index 1 gives 1.0.
    if (const auto it = std::find(own.begin(), own.end(), code); it != own.end())
        return static_cast<float>(it - own.begin());
    // Reached by codes without a translation of their own: "uk" gives 1, "de" gives 0.
    constexpr std::array<std::string_view, 4> kRussianReaders{"ru", "be", "ro", "uk"};
    return std::find(kRussianReaders.begin(), kRussianReaders.end(), code) != kRussianReaders.end() ? 1.0f : 0.0f;
}

float read_language(PrefStore& store, std::string_view device_language) {
    if (store.has_key(keys::language.name)) return store.get_float(keys::language.name);
    const float number = language_number_for_device(device_language);
    store.set_float(keys::language.name, number);
    return number;
}

}  // namespace talmesa
