/*
 * Turns a list of positions into scene objects: the spots are loaded first, then one group object
 * gets a MoneySpawnPoint child at each position. The short overload only supplies the default
 * path.
 */
#include "content/economy/city_coins.hpp"

#include "content/economy/coin_spots.hpp"
#include "content/economy/coin_templates.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "game/economy/MoneySpawnPoint.hpp"

namespace talmesa {

std::size_t add_city_coins(Scene& scene, const std::filesystem::path& spots_file) {
    const CoinSpotsResult spots = load_coin_spots(spots_file);
    // Checked before anything is created, so a failed load leaves no empty group behind.
    if (!spots.ok()) {
        scene.engine().log().line(spots.error);
        return 0;
    }
    // Made once before the loop, so the points share one set of meshes and materials.
    const Template coin = make_coin_template(make_coin_models());
    GameObject& group = scene.create_object("Money_spawn_points");
    for (const glm::vec3& at : spots.spots) {
        GameObject& point = scene.create_object("MoneySpawnPoint", &group);
        point.transform().set_position(at);
        point.add_component<MoneySpawnPoint>().money_pref = coin;
    }
    return spots.spots.size();
}

std::size_t add_city_coins(Scene& scene) { return add_city_coins(scene, coin_spots_path()); }

}  // namespace talmesa
