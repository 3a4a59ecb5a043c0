#pragma once
// Where the city meets the sea and the country. A railing runs along the top
// of the sea wall between the promenade's bollards, with ramps down to the
// sand every so often; on the beach an invisible wall stands a step into the
// water, so nobody walks or drives down the seabed, and invisible walls stand
// just outside the city's bounds on its land sides, down to the water, so
// nobody drives off over the grass beyond. What still gets out is brought
// back by the world controller's fall and out-of-city repair.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

class GameObject;
class Material;
class Scene;
struct CityLayout;

// The layer of the invisible wall: bodies meet it, cameras look through it.
inline constexpr int kSeaBoundaryLayer = 11;

struct SeaBoundaryPlan {
    struct Box {
        glm::vec3 center{0.0f};
        glm::vec3 size{0.0f};
        glm::vec3 right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f}, forward{0.0f, 0.0f, 1.0f};  // the box's axes
    };
    std::vector<Box> railings;   // solid, the promenade's edge
    std::vector<Box> ramps;      // walkable slabs down to the sand
    std::vector<Box> water_walls;  // invisible, a step into the sea
    std::vector<Box> edge_walls;   // invisible, just outside the bounds on the land sides
    float waterline = 0.0f;      // where the water meets the sand, along the seaward axis (world units)
};

// Pure layout work, for the scene and for tests.
SeaBoundaryPlan plan_sea_boundary(const CityLayout& layout);

// Adds the railings, ramps and walls under `parent`; the visible parts use `material`.
void add_sea_boundary(Scene& scene, GameObject& parent, const CityLayout& layout,
                      const std::shared_ptr<Material>& material);

}  // namespace talmesa
