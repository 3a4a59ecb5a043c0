#include "content/sounds/game_sounds.hpp"

#include "content/sounds/sound_bank.hpp"

namespace talmesa {

const SoundBank& game_sounds() {
    // Immutable once built; the first scene that needs a sound pays for it.
    static const SoundBank bank;
    return bank;
}

}  // namespace talmesa
