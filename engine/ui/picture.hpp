#pragma once
// A picture held by whoever shows it, drawn the first time anyone looks at
// it: screens built hidden (the garage in the city) and runs without a window
// never pay for drawing what they never show. Copies share one drawing.
#include <functional>
#include <memory>

#include "engine/ui/ui_draw_list.hpp"

namespace talmesa {

class Picture {
public:
    using Draw = std::function<std::shared_ptr<const Image>()>;

    Picture() = default;
    Picture(std::nullptr_t) {}
    // Already drawn.
    Picture(std::shared_ptr<const Image> image);  // NOLINT: a drawn image is a picture
    // Drawn by `draw` on the first get().
    static Picture drawn_later(Draw draw);
    // A picture that outlives every holder (a cached icon), not owned.
    static Picture borrowed(const Image& image);

    // The drawing (made now if it was not yet); null for no picture.
    const Image* get() const;
    std::shared_ptr<const Image> shared() const;
    bool drawn() const { return state_ && !state_->draw; }
    explicit operator bool() const { return state_ != nullptr; }
    bool operator==(const Picture& o) const { return state_ == o.state_; }

private:
    struct State {
        Draw draw;
        std::shared_ptr<const Image> image;
    };
    std::shared_ptr<State> state_;
};

}  // namespace talmesa
