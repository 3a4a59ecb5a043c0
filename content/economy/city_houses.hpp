#pragma once
// The homes for sale and the realtor, as the city scene has them: the three
// buildings on their lots with their for-sale and owned versions, the
// sellers, the realtor at his stand, their dialogue panels and buttons on the
// city's screen layer, the owners' plates and the marks on the minimap.
#include <array>

namespace talmesa {

class Camera;
struct CityLayout;
class GameObject;
class Scene;
class house_sale;
class houses_sentence_buy;
struct CityHud;

struct CityHouses {
    std::array<house_sale*, 3> for_sale{};  // null where the layout has no lot
    std::array<GameObject*, 3> owned{};
    houses_sentence_buy* realtor = nullptr;
};

// Nothing is built without a layout, or for a home whose lot it lacks.
CityHouses add_city_houses(Scene& scene, const CityLayout* layout, const CityHud& hud, GameObject& main_camera,
                           Camera& minimap_camera);

}  // namespace talmesa
