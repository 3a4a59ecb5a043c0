/*
 * Asks for the scene's UiSystem on waking, and defers drawing an icon behind a callback whose
 * shared pointer frees nothing, icons staying cached.
 */
#include "engine/ui/ui_image.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void UiImage::awake() { scene().system<UiSystem>(); }

void UiImage::set_sprite(const Image& image) { sprite_ = Picture::borrowed(image); }

void UiImage::set_icon(IconKind kind, int size_px) {
    sprite_ = Picture::drawn_later(
        [kind, size_px] { return std::shared_ptr<const Image>(&icon(kind, size_px), [](const Image*) {}); });
}

}  // namespace talmesa
