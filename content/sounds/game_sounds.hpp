#pragma once
namespace talmesa {
class SoundBank;
// Every sound of the game, built once on first use and kept for the run.
const SoundBank& game_sounds();
}  // namespace talmesa
