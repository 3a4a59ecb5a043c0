#include "engine/ui/ui_image.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_system.hpp"

namespace talmesa {

void UiImage::awake() { scene().system<UiSystem>(); }

void UiImage::set_sprite(const Image& image) {
    // Not owned: an empty deleter over a picture that lives longer than us.
    sprite_ = std::shared_ptr<const Image>(&image, [](const Image*) {});
}

}  // namespace talmesa
