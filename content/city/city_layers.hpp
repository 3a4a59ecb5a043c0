#pragma once

namespace talmesa {

// Layers the city uses; the city camera culls small things sooner.
namespace city_layers {
inline constexpr int ground = 0;
inline constexpr int buildings = 8;
inline constexpr int props = 9;  // trees, lamps, the fountain
inline constexpr int small_props = 10;  // what falls over: bins, benches, hydrants, bollards
inline constexpr int water = 4;
// Tree crowns: only the cameras meet them (bodies pass through, walkers and
// cars stay on the ground under them).
inline constexpr int camera_only = 12;
// Triggers that cars and walkers carry to knock street props over: they meet
// small_props and nothing else.
inline constexpr int prop_sensor = 20;
// Passers-by, drawn nearer than the buildings.
inline constexpr int people = 21;
// The garage's inside: only the garage camera draws it.
inline constexpr int garage_inside = 22;
}  // namespace city_layers

}  // namespace talmesa
