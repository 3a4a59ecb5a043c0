#pragma once
// Every sound the game names, synthesised in code and handed out by name.
// The bank is cheap to build: each clip knows its length at once and makes
// its samples the first time a device really plays it (a few tens of
// milliseconds for the whole catalogue), so silent runs never synthesise.
// Share one bank: clips are immutable and shared.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace talmesa {

// The names, for scenes to refer to.
namespace sound {
inline constexpr std::string_view ui_click = "ui_click";
inline constexpr std::string_view coin = "coin";                    // money picked up
inline constexpr std::string_view gold_part = "gold_part";          // a gold part picked up
inline constexpr std::string_view door_open = "door_open";
inline constexpr std::string_view door_close = "door_close";
inline constexpr std::string_view horn = "horn";                    // the player's car, one double honk
inline constexpr std::string_view horn_2 = "horn_2";                // held horn button (loops)
inline constexpr std::string_view engine_loop = "engine_loop";      // idle; pitch it up with speed
inline constexpr std::string_view tyre_screech_loop = "tyre_screech_loop";
inline constexpr std::string_view car_crash = "car_crash";          // the car hits something; played louder the harder
inline constexpr std::string_view footstep_1 = "footstep_1";
inline constexpr std::string_view footstep_2 = "footstep_2";
inline constexpr std::string_view footstep_3 = "footstep_3";
inline constexpr std::string_view footstep_4 = "footstep_4";
inline constexpr std::string_view notification = "notification";    // a hint comes up
inline constexpr std::string_view purchase = "purchase";
inline constexpr std::string_view install = "install";              // wrench and ratchet
inline constexpr std::string_view spray_paint = "spray_paint";
inline constexpr std::string_view sea_waves_loop = "sea_waves_loop";
inline constexpr std::string_view prop_break = "prop_break";
inline constexpr std::string_view cry_hey = "cry_hey";              // pedestrians' cries
inline constexpr std::string_view cry_ouch = "cry_ouch";
inline constexpr std::string_view cry_ah = "cry_ah";
inline constexpr std::string_view cry_hey_high = "cry_hey_high";
inline constexpr std::string_view death_scream = "death_scream";    // a pedestrian killed by a car
inline constexpr std::string_view death_groan = "death_groan";
inline constexpr std::string_view garage_ambience_loop = "garage_ambience_loop";
}  // namespace sound

struct SoundRecipeEntry {
    std::string_view name;
    bool loops;  // made to loop seamlessly: give its source loop = true
    ClipPtr (*make)();
    // The shape `make` gives, known without running it.
    double seconds;
    int channels = 1;
};

class SoundBank {
public:
    // Names every sound of the catalogue; none is synthesised yet.
    SoundBank();

    // An unknown name is a programmer error: std::out_of_range.
    const ClipPtr& get(std::string_view name) const;
    // Null when there is no such sound.
    ClipPtr find(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }
    std::size_t size() const { return names_.size(); }

    static const std::vector<SoundRecipeEntry>& catalogue();
    static bool loops(std::string_view name);
    // Sounds that are variants of one another, for picking one at random.
    static const std::vector<std::string_view>& footsteps();
    static const std::vector<std::string_view>& cries();
    static const std::vector<std::string_view>& death_cries();

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, ClipPtr> clips_;
};

}  // namespace talmesa
