#pragma once
// The rewarded advert controller: serves the shop's request for an advert
// through the advert service, pays for an advert watched to the end, holds
// a cool-down between adverts and writes the shop button's label every frame.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UiText;
enum class AdOutcome;

class reclam_controller : public Component {
public:
    static constexpr std::string_view kPlacement = "rewardedVideo";
    static constexpr std::int32_t kReward = 400;
    static constexpr Nanos kCooldown = 20'000'000'000;
    // A request is served while less than this is left of the cool-down.
    static constexpr Nanos kServeBelow = 500'000'000;
    // How long a notice about an advert that paid nothing stays up.
    static constexpr Nanos kNoticeShown = 4'000'000'000;

    // --- set when the scene is built ---
    Handle<GameObject> garage_controller;
    Handle<UiText> text_whatchvideo;
    // Says why an advert paid nothing; hidden otherwise.
    Handle<UiText> text_advert_notice;

    void start() override;
    void update() override;

    void ShowRewards();
    // What is left of the cool-down, in game nanoseconds; 0 or less when none runs.
    Nanos timer() const;

private:
    void on_outcome(AdOutcome outcome);
    void notice(std::string_view id);
    bool russian() const;

    // The game time at which the cool-down ends. Kept as a time rather than a
    // sum of frame times, so it ends on the frame that reaches it.
    Nanos cooldown_end_ = 0;
    Nanos notice_end_ = 0;
    bool showing_ = false;
    std::string label_;  // kept, so the per-frame label allocates nothing once warm
};

}  // namespace talmesa
