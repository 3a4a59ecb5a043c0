#pragma once
// The rewarded advert and the store's review flow as layers inside the game:
// this machine has neither an advertising network nor an app store, so the
// advert is a full-screen overlay that plays for its length and can be
// skipped, and the review is a small rating dialog. Both are ready only
// while a web GET of the connectivity page succeeds.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/handle.hpp"
#include "engine/services/adverts.hpp"
#include "engine/services/review.hpp"
#include "engine/services/web.hpp"

namespace talmesa {

class Engine;
class GameObject;
struct AppSettings;

// Asks the connectivity page now and then; online while the last answer was good.
class Connectivity {
public:
    static constexpr std::chrono::seconds kRecheck{20};
    Connectivity(WebClient& web, std::string url) : web_(web), url_(std::move(url)) {}
    // Starts a check when none is under way and the last is old; never blocks.
    bool online();

private:
    WebClient& web_;
    std::string url_;
    std::optional<Pending<WebResult>> pending_;
    std::chrono::steady_clock::time_point checked_{};
    bool asked_ = false;
    bool online_ = false;
};

class OverlayAdService final : public AdService {
public:
    OverlayAdService(Engine& engine, Connectivity& connectivity, const AppSettings& settings);
    bool is_supported() const override { return true; }
    void initialize(std::string_view game_id, bool test_mode) override;
    bool is_ready(std::string_view placement) const override;
    bool is_ready() const override;
    void show(std::string_view placement, std::function<void(AdOutcome)> done) override;
    bool showing() const;

private:
    Engine& engine_;
    Connectivity& connectivity_;
    double length_;
    double skippable_after_;
    bool test_mode_ = false;
    Handle<GameObject> overlay_;
};

class OverlayReviewService final : public ReviewService {
public:
    OverlayReviewService(Engine& engine, Connectivity& connectivity) : engine_(engine), connectivity_(connectivity) {}
    Pending<ReviewResult> request_review() override;
    Pending<ReviewResult> launch_review(ReviewTicket ticket) override;

private:
    Engine& engine_;
    Connectivity& connectivity_;
    std::uint64_t next_ticket_ = 1;
    std::uint64_t issued_ = 0;
};

}  // namespace talmesa
