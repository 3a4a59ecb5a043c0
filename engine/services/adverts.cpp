/*
 * Scripted advert service: show() records the placement, then answers at once or keeps the
 * callback for finish().
 */
#include "engine/services/adverts.hpp"

namespace talmesa {

void ScriptedAdService::show(std::string_view placement, std::function<void(AdOutcome)> done) {
    shown.emplace_back(placement);
    if (!ready) {
        done(AdOutcome::failed);
        return;
    }
    if (answer_at_once) {
        done(outcome);
        return;
    }
    pending_ = std::move(done);
}

void ScriptedAdService::finish(AdOutcome result) {
    if (!pending_) return;
    // Cleared before the call, so the callback may itself start another show().
    auto done = std::move(pending_);
    pending_ = nullptr;
    done(result);
}

}  // namespace talmesa
