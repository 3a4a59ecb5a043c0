#pragma once
// The stop the player asks for from outside (SIGINT, SIGTERM): the handler
// notes it, the frame loop ends at its next frame, and long work anywhere
// (a store statement that will not finish) can give up early.
namespace talmesa {

// Async-signal-safe; the first signal is kept.
void note_stop_signal(int signal) noexcept;
// The signal noted, 0 while none; safe from any thread.
int stop_signal() noexcept;
// Tests only: forget the noted signal.
void clear_stop_signal() noexcept;

}  // namespace talmesa
