#pragma once
// One function per sound of the bank; each builds its clip from nothing,
// with its own noise seed, so a sound is the same on every run.
#include <string_view>

#include "content/sounds/synth.hpp"
#include "engine/audio/audio_clip.hpp"

namespace talmesa::recipes {

ClipPtr mono(std::string_view name, synth::Buffer samples);
ClipPtr stereo(std::string_view name, const synth::Buffer& left, const synth::Buffer& right);

// Interface and money (recipes_ui.cpp).
ClipPtr ui_click();
ClipPtr coin();
ClipPtr gold_part();
ClipPtr notification();
ClipPtr purchase();
ClipPtr install();
ClipPtr spray_paint();

// The car (recipes_car.cpp).
ClipPtr door_open();
ClipPtr door_close();
ClipPtr horn();
ClipPtr horn_2();
ClipPtr engine_loop();
ClipPtr tyre_screech_loop();
ClipPtr car_crash();

// The street (recipes_world.cpp).
ClipPtr footstep_1();
ClipPtr footstep_2();
ClipPtr footstep_3();
ClipPtr footstep_4();
ClipPtr sea_waves_loop();
ClipPtr prop_break();
ClipPtr garage_ambience_loop();

// Voices (recipes_voice.cpp).
ClipPtr cry_hey();
ClipPtr cry_ouch();
ClipPtr cry_ah();
ClipPtr cry_hey_high();
ClipPtr death_scream();
ClipPtr death_groan();

}  // namespace talmesa::recipes
