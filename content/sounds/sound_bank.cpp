#include "content/sounds/sound_bank.hpp"

#include <stdexcept>

#include "content/sounds/recipes.hpp"

namespace talmesa {

const std::vector<SoundRecipeEntry>& SoundBank::catalogue() {
    static const std::vector<SoundRecipeEntry> all = {
        {sound::ui_click, false, recipes::ui_click},
        {sound::coin, false, recipes::coin},
        {sound::gold_part, false, recipes::gold_part},
        {sound::door_open, false, recipes::door_open},
        {sound::door_close, false, recipes::door_close},
        {sound::horn, false, recipes::horn},
        {sound::horn_2, true, recipes::horn_2},
        {sound::engine_loop, true, recipes::engine_loop},
        {sound::tyre_screech_loop, true, recipes::tyre_screech_loop},
        {sound::footstep_1, false, recipes::footstep_1},
        {sound::footstep_2, false, recipes::footstep_2},
        {sound::footstep_3, false, recipes::footstep_3},
        {sound::footstep_4, false, recipes::footstep_4},
        {sound::notification, false, recipes::notification},
        {sound::purchase, false, recipes::purchase},
        {sound::install, false, recipes::install},
        {sound::spray_paint, false, recipes::spray_paint},
        {sound::sea_waves_loop, true, recipes::sea_waves_loop},
        {sound::prop_break, false, recipes::prop_break},
        {sound::cry_hey, false, recipes::cry_hey},
        {sound::cry_ouch, false, recipes::cry_ouch},
        {sound::cry_ah, false, recipes::cry_ah},
        {sound::cry_hey_high, false, recipes::cry_hey_high},
        {sound::garage_ambience_loop, true, recipes::garage_ambience_loop},
    };
    return all;
}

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

const std::vector<std::string_view>& SoundBank::cries() {
    static const std::vector<std::string_view> all = {sound::cry_hey, sound::cry_ouch, sound::cry_ah,
                                                      sound::cry_hey_high};
    return all;
}

SoundBank::SoundBank() {
    for (const SoundRecipeEntry& s : catalogue()) {
        names_.emplace_back(s.name);
        clips_.emplace(std::string(s.name), s.make());
    }
}

const ClipPtr& SoundBank::get(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    if (it == clips_.end()) throw std::out_of_range("no sound named '" + std::string(name) + "'");
    return it->second;
}

ClipPtr SoundBank::find(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

}  // namespace talmesa
