#include "content/scenes/scenes.hpp"
#include "engine/core/engine.hpp"

namespace talmesa {

namespace {
// Stands in for the logo animation until it exists: shows the logo for a
// moment, then hands over to the menu, as the animation's event will.
class LogoTimer : public Component {
public:
    void start() override { start_routine(hand_over()); }

private:
    Routine hand_over() {
        co_await wait(2.5);
        engine().load_scene(scene_numbers::menu);
    }
};
}  // namespace

void build_logo_scene(Scene& scene) {
    GameObject& logo = scene.create_object("Logo");
    logo.add_component<LogoTimer>();
    scene.create_object("Main Camera").set_tag("MainCamera");
}

}  // namespace talmesa
