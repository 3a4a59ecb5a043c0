/*
 * Keeps started coroutines in a list of slots and resumes those whose wait is over. Starting one
 * runs it to its first wait, where the awaitable records in its slot what it waits for; resume_due
 * later compares that with the clock or asks the predicate. A stopped or finished slot is only
 * marked dead, and compact() removes it when no routine is running, because running code finds its
 * slot by index.
 */
#include "engine/core/routine.hpp"

#include <algorithm>
#include <cassert>

namespace talmesa {

RoutineScheduler::~RoutineScheduler() { stop_all(); }

RoutineId RoutineScheduler::start(Routine routine, const void* owner, InvokeKey key) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    const std::size_t index = slots_.size();
    Slot slot;
    slot.handle = h;
    slot.owner = owner;
    slot.id = next_id_++;
    slot.key = key;
    // The slot and the promise's link to it must be in place before the first resume, since the
    // first wait already writes to them.
    slots_.push_back(slot);
    h.promise().scheduler = this;
    h.promise().slot = index;
    const RoutineId id{slots_[index].id};
    resume(index);
    return id;
}

void RoutineScheduler::resume(std::size_t index) {
    Routine::Handle h = slots_[index].handle;
    slots_[index].wait = WaitKind::none;
    slots_[index].running = true;
    ++resuming_depth_;
    h.resume();
    --resuming_depth_;
    // The vector may have grown while the routine ran: index again.
    Slot& slot = slots_[index];
    slot.running = false;
    // Finished, or stopped from inside itself (it ran on to its next wait): end it.
    if (h.done() || slot.dead) {
        // Taken out first, because the promise that holds the error goes with the coroutine frame.
        std::exception_ptr error = h.done() ? h.promise().error : nullptr;
        // One that was stopped from inside was already counted by kill().
        if (!slot.dead) {
            slot.dead = true;
            ++dead_count_;
        }
        h.destroy();
        slot.handle = {};
        if (error) std::rethrow_exception(error);
    }
}

void RoutineScheduler::resume_due(const std::function<bool(const void*)>& is_paused) {
    const Nanos now = clock_.time_ns();
    const std::int64_t frame = clock_.frame_count();
    // Routines started during this pass wait for the next one.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& s = slots_[i];
        if (s.dead || s.running) continue;
        bool due = false;
        switch (s.wait) {
            case WaitKind::until_time: due = now >= s.wake; break;
            case WaitKind::next_frame: due = frame > s.frame; break;
            case WaitKind::predicate: due = true; break;  // checked below, after the pause test
            case WaitKind::none: due = false; break;
        }
        if (!due) continue;
        // A held-back routine keeps its wait, so a time that passes meanwhile makes it due in the
        // first pass after the hold ends. Testing this first also keeps a held-back routine's
        // predicate from being called.
        if (s.owner && is_paused && is_paused(s.owner)) continue;
        if (s.wait == WaitKind::predicate) {
            auto& pred = s.handle.promise().predicate;
            if (pred && !pred()) continue;
        }
        resume(i);
    }
    // With 65 dead, 129 slots are compacted and 130 are not.
    if (dead_count_ > 64 && dead_count_ * 2 > slots_.size() && resuming_depth_ == 0) compact();
}

void RoutineScheduler::kill(Slot& slot) {
    if (slot.dead) return;
    slot.dead = true;
    ++dead_count_;
    // A routine cannot be destroyed while it is running; resume() ends it
    // once it reaches its next wait.
    if (!slot.running && slot.handle) {
        slot.handle.destroy();
        slot.handle = {};
    }
}

// Moves the live slots down in order, so start order holds, and tells each promise its new index.
// Needs every routine suspended.
void RoutineScheduler::compact() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].dead) continue;
        if (out != i) slots_[out] = slots_[i];
        slots_[out].handle.promise().slot = out;
        ++out;
    }
    slots_.resize(out);
    dead_count_ = 0;
}

// Ids start at 1, so an empty id matches nothing.
void RoutineScheduler::stop(RoutineId id) {
    for (Slot& s : slots_)
        if (s.id == id.value) kill(s);
}

void RoutineScheduler::stop_owned_by(const void* owner, bool include_invokes) {
    for (Slot& s : slots_)
        if (s.owner == owner && (include_invokes || !s.key.set)) kill(s);
}

void RoutineScheduler::stop_invokes(const void* owner, const InvokeKey& key) {
    for (Slot& s : slots_)
        if (s.owner == owner && s.key.set && s.key == key) kill(s);
}

bool RoutineScheduler::has_invoke(const void* owner, const InvokeKey& key) const {
    // Dead slots keep their owner and key until compact(), so they must be ruled out here.
    return std::any_of(slots_.begin(), slots_.end(),
                       [&](const Slot& s) { return !s.dead && s.owner == owner && s.key.set && s.key == key; });
}

void RoutineScheduler::stop_all() {
    for (Slot& s : slots_) kill(s);
    // Called from inside a routine, this leaves the dead slots for a later pass to remove.
    if (resuming_depth_ == 0) compact();
}

std::size_t RoutineScheduler::active_count() const { return slots_.size() - dead_count_; }

void RoutineScheduler::suspend_until(std::size_t slot, Nanos wake) {
    slots_[slot].wait = WaitKind::until_time;
    slots_[slot].wake = wake;
}

void RoutineScheduler::suspend_next_frame(std::size_t slot) {
    slots_[slot].wait = WaitKind::next_frame;
    // A wait begun in frame 10 is due from frame 11 on, even if resume_due runs later in frame 10.
    slots_[slot].frame = clock_.frame_count();
}

void RoutineScheduler::suspend_predicate(std::size_t slot) { slots_[slot].wait = WaitKind::predicate; }

}  // namespace talmesa
