/*
 * Copies point at one shared State, so whichever copy is looked at first runs the draw function
 * and the others find its image.
 */
#include "engine/ui/picture.hpp"

namespace talmesa {

Picture::Picture(std::shared_ptr<const Image> image) {
    if (!image) return;
    state_ = std::make_shared<State>();
    state_->image = std::move(image);
}

Picture Picture::drawn_later(Draw draw) {
    Picture p;
    if (!draw) return p;
    p.state_ = std::make_shared<State>();
    p.state_->draw = std::move(draw);
    return p;
}

Picture Picture::borrowed(const Image& image) {
    return Picture(std::shared_ptr<const Image>(&image, [](const Image*) {}));
}

const Image* Picture::get() const {
    if (!state_) return nullptr;
    if (state_->draw) {
        state_->image = state_->draw();
        // Dropping the function marks the picture as drawn, even when it returned null, so it runs
        // only once.
        state_->draw = nullptr;
    }
    return state_->image.get();
}

std::shared_ptr<const Image> Picture::shared() const {
    get();
    return state_ ? state_->image : nullptr;
}

}  // namespace talmesa
