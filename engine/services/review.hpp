#pragma once
// The store's in-app review flow: first ask for a ticket, then launch the
// review with it. Each step completes later with success or an error.
#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/routine.hpp"

namespace talmesa {

class Engine;

struct ReviewTicket {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct ReviewResult {
    bool ok = false;
    std::string error;    // empty on success
    ReviewTicket ticket;  // from a successful request
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual Pending<ReviewResult> request_review() = 0;
    virtual Pending<ReviewResult> launch_review(ReviewTicket ticket) = 0;
};

// For tests: each step answers on the next frame with the queued result
// (success when nothing is queued).
class ScriptedReviewService final : public ReviewService {
public:
    explicit ScriptedReviewService(Engine& engine) : engine_(engine) {}
    std::deque<bool> request_answers;  // true: success
    std::deque<bool> launch_answers;
    int requests = 0;
    int launches = 0;
    ReviewTicket last_launched;

    Pending<ReviewResult> request_review() override;
    Pending<ReviewResult> launch_review(ReviewTicket ticket) override;

private:
    Engine& engine_;
    std::uint64_t next_ticket_ = 1;
};

}  // namespace talmesa
