#pragma once
// The hint panel. Other behaviours raise hints through these values rather
// than by calling it.
#include <cstdint>

#include "engine/core/component.hpp"

namespace talmesa {

class UIGame_promt : public Component {
public:
    // A hint is requested and the panel has not taken it yet.
    static inline bool prompt_active = false;
    // Drop the hint on screen and any hint about to be shown.
    static inline bool prompt_stopactive = false;
    // Which hint, 0 to 6.
    static inline std::int32_t prompt_nomber = 0;
};

}  // namespace talmesa
