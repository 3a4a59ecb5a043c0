#pragma once
// A jointed low-poly person: a tree of scene objects (one mesh per body part,
// named as in figure_parts.hpp) under a root named "model", animated by the
// Animator on that root through FigureAnimation. The root stands on the
// ground at its origin, facing +z.
#include <array>

#include <glm/glm.hpp>

#include "content/people/figure_animation.hpp"
#include "content/people/figure_look.hpp"
#include "content/people/figure_parts.hpp"
#include "content/people/figure_proportions.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Scene;

// What a figure is, on its root: its look, its build and its parts.
class Figure : public Component {
public:
    Figure(FigureLook look, FigureProportions proportions)
        : look_(std::move(look)), proportions_(proportions) {}

    const FigureLook& look() const { return look_; }
    const FigureProportions& proportions() const { return proportions_; }
    // Its height in the world (the build's, times the look's height scale).
    float height() const { return proportions_.height * look_.height_scale; }

    GameObject* part(FigurePart p) const { return parts_[static_cast<std::size_t>(p)].get(); }
    Animator* animator() const { return animator_.get(); }
    FigureAnimation* animation() const { return animator_ ? animator_->driver_as<FigureAnimation>() : nullptr; }

private:
    friend GameObject& build_figure(Scene& scene, const FigureLook& look, GameObject* parent);
    FigureLook look_;
    FigureProportions proportions_;
    std::array<Handle<GameObject>, kFigurePartCount> parts_;
    Handle<Animator> animator_;
};

// Builds a figure under `parent` (or at the scene's top), standing at the
// parent's origin. Returns the figure's root ("model").
GameObject& build_figure(Scene& scene, const FigureLook& look, GameObject* parent = nullptr);

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 size() const { return max - min; }
};
// The world box around the shown meshes of `root` (and of everything under
// it, unless told otherwise) as posed now.
Bounds world_mesh_bounds(const GameObject& root, bool with_children = true);

}  // namespace talmesa
