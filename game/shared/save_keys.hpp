#pragma once
// Every key of the preference store the game uses, with its type, how it is
// read and its value when absent. Nothing else in the game spells a key.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace talmesa {

class PrefStore;

enum class KeyType { Int, Float, String };

// How readers treat a key:
//   flag     only whether it exists counts; writers store 1
//   fallback the stored value if it exists, else the key's default
//   plain    read as is; absent reads 0, 0.0 or ""
enum class ReadWay { flag, fallback, plain };

struct FlagKey {
    std::string_view name;
};
struct IntKey {
    std::string_view name;
    std::int32_t absent;
    ReadWay way;
};
struct FloatKey {
    std::string_view name;
    float absent;
    ReadWay way;
};
struct StringKey {
    std::string_view name;  // always a plain read
};

namespace keys {
// Settings.
inline constexpr FloatKey language{"language", 0.0f, ReadWay::fallback};  // absent: from the device, see read_language
inline constexpr IntKey GameQuality{"GameQuality", 1, ReadWay::fallback};
inline constexpr FloatKey GameSoundVolume{"GameSoundVolume", 0.7f, ReadWay::fallback};
// The character.
inline constexpr IntKey sexual_character{"sexual_character", 0, ReadWay::plain};  // 1 man, 2 woman
inline constexpr StringKey playername_save{"playername_save"};
inline constexpr FlagKey continue_save{"continue_save"};
// Money.
inline constexpr IntKey moneys_save{"moneys_save", 0, ReadWay::fallback};
inline constexpr IntKey goldparts_save{"goldparts_save", 0, ReadWay::fallback};
// Engine upgrades.
inline constexpr IntKey power_engine_lvl_save{"power_engine_lvl_save", 0, ReadWay::fallback};
inline constexpr IntKey maxspeed_lvl_save{"maxspeed_lvl_save", 0, ReadWay::fallback};
// Tuning.
inline constexpr IntKey my_wheels_save{"my_wheels_save", 1, ReadWay::fallback};
inline constexpr IntKey my_color_save{"my_color_save", 1, ReadWay::fallback};
inline constexpr FloatKey random_color_r_save{"random_color_r_save", 0.0f, ReadWay::fallback};
inline constexpr FloatKey random_color_g_save{"random_color_g_save", 0.0f, ReadWay::fallback};
inline constexpr FloatKey random_color_b_save{"random_color_b_save", 0.0f, ReadWay::fallback};
inline constexpr IntKey my_suspension_save{"my_suspension_save", 1, ReadWay::fallback};
inline constexpr IntKey my_tinted_save{"my_tinted_save", 1, ReadWay::fallback};
inline constexpr IntKey my_spoiler_save{"my_spoiler_save", 1, ReadWay::fallback};  // 1 none, 2..4 spoilers 1..3
inline constexpr FlagKey wheel2_purchased_save{"wheel2_purchased_save"};
inline constexpr FlagKey wheel3_purchased_save{"wheel3_purchased_save"};
inline constexpr FlagKey wheel4_purchased_save{"wheel4_purchased_save"};
inline constexpr FlagKey wheel5_purchased_save{"wheel5_purchased_save"};
inline constexpr FlagKey spoiler1_purchased_save{"spoiler1_purchased_save"};
inline constexpr FlagKey spoiler2_purchased_save{"spoiler2_purchased_save"};
inline constexpr FlagKey spoiler3_purchased_save{"spoiler3_purchased_save"};
// Part drops.
inline constexpr FlagKey unlock_wheel3_save{"unlock_wheel3_save"};
inline constexpr FlagKey unlock_wheel4_save{"unlock_wheel4_save"};
inline constexpr FlagKey unlock_wheel5_save{"unlock_wheel5_save"};
inline constexpr FlagKey unlock_spoiler2_save{"unlock_spoiler2_save"};
inline constexpr FlagKey unlock_spoiler3_save{"unlock_spoiler3_save"};
// Houses and the realtor.
inline constexpr FlagKey purchased_house1_save{"purchased_house1_save"};
inline constexpr FlagKey purchased_house2_save{"purchased_house2_save"};
inline constexpr FlagKey purchased_house3_save{"purchased_house3_save"};
inline constexpr FlagKey sentence_buy_house_save{"sentence_buy_house_save"};
// Hints shown once.
inline constexpr FlagKey startPrompt_save{"startPrompt_save"};
inline constexpr FlagKey nearcarPrompt_save{"nearcarPrompt_save"};
inline constexpr FlagKey lostMyCarPrompt_save{"lostMyCarPrompt_save"};
// Where the player and the car were.
inline constexpr FloatKey player_posX{"player_posX", 986.7f, ReadWay::fallback};
inline constexpr FloatKey player_posY{"player_posY", 20.3f, ReadWay::fallback};
inline constexpr FloatKey player_posZ{"player_posZ", 1097.4f, ReadWay::fallback};
inline constexpr FloatKey player_rotY{"player_rotY", 36.3f, ReadWay::fallback};
inline constexpr IntKey player_incar{"player_incar", 0, ReadWay::fallback};
inline constexpr FloatKey maincar_posX{"maincar_posX", 992.9f, ReadWay::fallback};
inline constexpr FloatKey maincar_posY{"maincar_posY", 20.65f, ReadWay::fallback};
inline constexpr FloatKey maincar_posZ{"maincar_posZ", 1130.6f, ReadWay::fallback};
inline constexpr FloatKey maincar_rotY{"maincar_rotY", 90.0f, ReadWay::fallback};
// The rating terminal; survives a new game.
inline constexpr FlagKey no_rating_save{"no_rating_save"};
}  // namespace keys

// One row of the whole table, for code that walks every key (a new game, checks).
struct KeyInfo {
    std::string_view name;
    KeyType type;
    ReadWay way;
    std::variant<std::int32_t, float, std::string_view> absent;
};
std::span<const KeyInfo> all_keys();

// --- the three ways of reading, and the matching writes ---
bool is_set(const PrefStore& store, FlagKey key);
bool set_flag(PrefStore& store, FlagKey key);
std::int32_t read(const PrefStore& store, IntKey key);
float read(const PrefStore& store, FloatKey key);
std::string read(const PrefStore& store, StringKey key);
bool write(PrefStore& store, IntKey key, std::int32_t value);
bool write(PrefStore& store, FloatKey key, float value);
bool write(PrefStore& store, StringKey key, std::string_view value);

// The language number for a device language ("ru", "uk_UA", "be-BY", ...):
// 1 for Russian, Belarusian, Romanian and Ukrainian, else 0.
float language_number_for_device(std::string_view device_language);
// "language" as stored; when absent, decided from the device language and
// written at once, so whichever screen reads it first settles it for both.
float read_language(PrefStore& store, std::string_view device_language);

}  // namespace talmesa
