#pragma once
// Copies of templates kept for reuse, so that something copied and thrown
// away again and again (a phone taken out for a call) costs no allocation
// once there have been as many as are ever out at once. Given back, a copy
// is hidden where it is; taken again, it is moved to its new parent and
// place and shown. A copy whose parent was destroyed meanwhile is simply
// gone, and the next take makes a new one. Reach it with
// `scene.system<ObjectPool>()`.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

namespace talmesa {

class ObjectPool final : public SceneSystem {
public:
    explicit ObjectPool(Scene& scene) : scene_(scene) {}

    // A copy of `recipe` at the world position and rotation given, under
    // `parent`: one given back earlier when there is one, else a new one.
    GameObject& take(const Template& recipe, glm::vec3 position, glm::quat rotation, GameObject* parent = nullptr);
    // Hidden and kept for the next take of its template. An object the pool
    // did not make is destroyed instead.
    void give_back(GameObject& object);

    // Makes copies until `count` of `recipe` are kept, hidden under `holder`,
    // so a scene's busiest moments find them made (at load, not in play).
    void reserve(const Template& recipe, int count, GameObject& holder);

    std::size_t kept_count() const;  // copies waiting to be taken

private:
    struct Copy {
        const Template* recipe = nullptr;
        Handle<GameObject> object;
        bool out = false;
    };
    Scene& scene_;
    std::vector<Copy> copies_;
};

}  // namespace talmesa
