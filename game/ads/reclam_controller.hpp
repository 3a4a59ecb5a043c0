#pragma once
// The rewarded advert controller.
#include "engine/core/component.hpp"

namespace talmesa {

class reclam_controller : public Component {
public:
    // Someone asked for the rewarded video; the controller clears it.
    static inline bool reclam_video_on = false;
};

}  // namespace talmesa
