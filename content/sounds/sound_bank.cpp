/*
 * Ties each sound's name to the recipe that synthesises it, and hands out the clips by name. One
 * static table drives everything: the constructor walks it to build a clip per entry, and loops()
 * reads it directly. The clips are given their size from the table and a function that runs the
 * recipe for the samples, so the table and the recipes must agree. The footstep and cry lists
 * group names that can stand in for one another.
 */
#include "content/sounds/sound_bank.hpp"

#include <stdexcept>

#include "content/sounds/recipes.hpp"
#include "content/sounds/synth.hpp"

namespace talmesa {

// Built on the first call and shared from then on, so the references handed out stay valid. Each
// row holds the name, whether it loops, the recipe, the seconds and, for the two stereo loops, the
// channel count.
const std::vector<SoundRecipeEntry>& SoundBank::catalogue() {
    // Lengths and channels as each recipe makes them (a test holds the two together).
    static const std::vector<SoundRecipeEntry> all = {
        {sound::ui_click, false, recipes::ui_click, 0.06},
        {sound::coin, false, recipes::coin, 0.7},
        {sound::gold_part, false, recipes::gold_part, 1.4},
        {sound::door_open, false, recipes::door_open, 0.6},
        {sound::door_close, false, recipes::door_close, 0.55},
        {sound::horn, false, recipes::horn, 0.75},
        {sound::horn_2, true, recipes::horn_2, 1.0},
        {sound::engine_loop, true, recipes::engine_loop, 1.0},
        {sound::tyre_screech_loop, true, recipes::tyre_screech_loop, 1.0},
        {sound::car_crash, false, recipes::car_crash, 1.1},
        {sound::footstep_1, false, recipes::footstep_1, 0.2},
        {sound::footstep_2, false, recipes::footstep_2, 0.2},
        {sound::footstep_3, false, recipes::footstep_3, 0.2},
        {sound::footstep_4, false, recipes::footstep_4, 0.2},
        {sound::notification, false, recipes::notification, 1.0},
        {sound::purchase, false, recipes::purchase, 1.1},
        {sound::install, false, recipes::install, 0.85},
        {sound::spray_paint, false, recipes::spray_paint, 1.15},
        {sound::sea_waves_loop, true, recipes::sea_waves_loop, 8.0, 2},
        {sound::prop_break, false, recipes::prop_break, 1.0},
        {sound::cry_hey, false, recipes::cry_hey, 0.45},
        {sound::cry_ouch, false, recipes::cry_ouch, 0.55},
        {sound::cry_ah, false, recipes::cry_ah, 0.6},
        {sound::cry_hey_high, false, recipes::cry_hey_high, 0.45},
        {sound::death_scream, false, recipes::death_scream, 0.9},
        {sound::death_groan, false, recipes::death_groan, 1.1},
        {sound::garage_ambience_loop, true, recipes::garage_ambience_loop, 4.0, 2},
    };
    return all;
}

// An unknown name gives false, the same answer as a one-shot.
bool SoundBank::loops(std::string_view name) {
    for (const SoundRecipeEntry& s : catalogue())
        if (s.name == name) return s.loops;
    return false;
}

const std::vector<std::string_view>& SoundBank::footsteps() {
    static const std::vector<std::string_view> all = {sound::footstep_1, sound::footstep_2, sound::footstep_3,
                                                      sound::footstep_4};
    return all;
}

// The death cries are kept out of this list and have their own below.
const std::vector<std::string_view>& SoundBank::cries() {
    static const std::vector<std::string_view> all = {sound::cry_hey, sound::cry_ouch, sound::cry_ah,
                                                      sound::cry_hey_high};
    return all;
}

const std::vector<std::string_view>& SoundBank::death_cries() {
    static const std::vector<std::string_view> all = {sound::death_scream, sound::death_groan};
    return all;
}

SoundBank::SoundBank() {
    for (const SoundRecipeEntry& s : catalogue()) {
        names_.emplace_back(s.name);
        // The lambda captures this copy of the recipe, so it doesn't depend on the loop variable.
        auto make = s.make;
        // The frame count comes from the table's seconds, not from the recipe's result: 0.45 for
        // cry_hey has to match the length set in hey().
        ClipPtr clip = AudioClip::deferred(std::string(s.name), synth::kRate, s.channels, synth::frames(s.seconds), [make] {
            // Holds the recipe's clip alive while the span looks into it. The samples are copied
            // out because the clip may go when the lambda returns.
            const ClipPtr made = make();
            const std::span<const float> samples = made->float_samples();
            return std::vector<float>(samples.begin(), samples.end());
        });
        clips_.emplace(std::string(s.name), std::move(clip));
    }
}

// For names that must exist: a missing one throws. The reference is to the bank's own pointer, so
// it must not outlive the bank.
const ClipPtr& SoundBank::get(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    if (it == clips_.end()) throw std::out_of_range("no sound named '" + std::string(name) + "'");
    return it->second;
}

// For names that may be missing: the caller checks for null. It returns by value, so the pointer
// it gives shares ownership of the clip.
ClipPtr SoundBank::find(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

}  // namespace talmesa
