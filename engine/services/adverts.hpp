#pragma once
// The rewarded advert: a placement is ready or not; showing it ends with an
// outcome. The game only ever sees this interface; what stands behind it is
// an in-game overlay (OverlayAdService) or, in tests, a script.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talmesa {

enum class AdOutcome { finished, skipped, failed };

class AdService {
public:
    virtual ~AdService() = default;
    virtual bool is_supported() const = 0;
    virtual void initialize(std::string_view game_id, bool test_mode) = 0;
    virtual bool is_ready(std::string_view placement) const = 0;
    virtual bool is_ready() const = 0;  // the default placement
    // `done` is called exactly once, on the main thread, possibly frames later.
    virtual void show(std::string_view placement, std::function<void(AdOutcome)> done) = 0;
};

// For tests: readiness and outcomes set by the test.
class ScriptedAdService final : public AdService {
public:
    bool supported = true;
    bool ready = true;
    bool answer_at_once = true;  // else the test calls finish() later
    AdOutcome outcome = AdOutcome::finished;
    std::string initialized_with;
    bool initialized_test_mode = false;
    std::vector<std::string> shown;

    bool is_supported() const override { return supported; }
    void initialize(std::string_view game_id, bool test_mode) override {
        initialized_with = game_id;
        initialized_test_mode = test_mode;
    }
    bool is_ready(std::string_view) const override { return ready; }
    bool is_ready() const override { return ready; }
    void show(std::string_view placement, std::function<void(AdOutcome)> done) override;
    // Ends a show that is still open.
    void finish(AdOutcome result);
    bool showing() const { return static_cast<bool>(pending_); }

private:
    std::function<void(AdOutcome)> pending_;
};

}  // namespace talmesa
