/*
 * Keeps a light's place in its scene's RenderSettings in step with its being enabled; `listed_`
 * makes a repeated enable, disable or destroy do nothing.
 */
#include "engine/render/point_light.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/render_settings.hpp"

namespace talmesa {

void PointLight::on_enable() {
    if (listed_) return;
    scene().system<RenderSettings>().add_point_light(*this);
    listed_ = true;
}

void PointLight::on_disable() {
    if (!listed_) return;
    scene().system<RenderSettings>().remove_point_light(*this);
    listed_ = false;
}

void PointLight::on_destroy() { on_disable(); }

}  // namespace talmesa
