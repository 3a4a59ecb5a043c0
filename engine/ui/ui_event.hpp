#pragma once
// A list of callbacks a widget fires (on_click, on_value_changed, ...). Scenes
// bind behaviour operations into these when they are assembled; listeners
// should hold Handles, not raw pointers, to what they call.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace talmesa {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void add(Listener listener) { listeners_.push_back(std::move(listener)); }
    void clear() { listeners_.clear(); }
    std::size_t size() const { return listeners_.size(); }
    bool empty() const { return listeners_.empty(); }

    // Calls every listener in the order added. A listener that adds or clears
    // listeners affects the next invoke, not this one.
    void invoke(Args... args) const {
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot)
            if (l) l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace talmesa
