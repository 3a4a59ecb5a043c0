/*
 * Plays the two-step review flow from queued answers while counting the calls. Results are posted
 * to the main thread, so the caller holds its Pending before delivery.
 */
#include "engine/services/review.hpp"

#include "engine/core/engine.hpp"

namespace talmesa {

namespace {
// Answers are used up in order: {false} fails the first call, and later ones succeed.
bool take(std::deque<bool>& answers) {
    if (answers.empty()) return true;
    const bool ok = answers.front();
    answers.pop_front();
    return ok;
}
}  // namespace

Pending<ReviewResult> ScriptedReviewService::request_review() {
    ++requests;
    Pending<ReviewResult> pending;
    ReviewResult r;
    r.ok = take(request_answers);
    if (r.ok)
        r.ticket.id = next_ticket_++;
    else
        r.error = "review service unavailable";
    engine_.post_to_main([pending, r]() mutable { pending.deliver(r); });
    return pending;
}

Pending<ReviewResult> ScriptedReviewService::launch_review(ReviewTicket ticket) {
    ++launches;
    last_launched = ticket;
    Pending<ReviewResult> pending;
    ReviewResult r;
    // Without a ticket the && stops early, so no queued answer is used up.
    r.ok = ticket && take(launch_answers);
    if (!r.ok) r.error = ticket ? "review flow failed" : "no review ticket";
    engine_.post_to_main([pending, r]() mutable { pending.deliver(r); });
    return pending;
}

}  // namespace talmesa
