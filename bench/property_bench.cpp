// What the homes cost a frame: each home for sale (its volume, its seller's
// half-second check), each owned home (its plate pinned to the screen, its
// mark on the minimap), with the player standing at one door so its caption
// is written every physics step. Today's city has three; measured at ten times that.
#include <benchmark/benchmark.h>

#include "content/economy/house_models.hpp"
#include "content/economy/world_label.hpp"
#include "content/hud/city_hud.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/house_sale.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {
namespace {

// Builds a small scene of homes around a still player and times whole engine frames at several
// home counts. `World` holds the engine and the services it needs, and must be constructed before
// the scene loads, because its constructor provides the texts and sets a saved flag. Its log comes
// first, then the preferences, then the engine, since each is handed to the next. The benchmark
// then fills the scene, lets it settle and times one step per iteration.
struct World {
    Log log;
    MemoryPrefStore prefs{log};
    Engine engine{prefs, log};
    TextCatalogue texts;
    World() {
        log.set_echo(false);
        TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
        texts = loaded.catalogue;
        engine.provide<TextCatalogue>(texts);
        set_flag(prefs, keys::sentence_buy_house_save);
    }
};

void BM_HomesFrame(benchmark::State& state) {
    World w;
    const int homes = static_cast<int>(state.range(0));
    w.engine.input().set_screen_size({1920, 1080});
    w.engine.load_scene([&](Scene& s) {
        s.create_object("Garage_controller").add_component<Garage_controller>();
        GameObject& eye = s.create_object("Main Camera");
        Camera& view = eye.add_component<Camera>();
        eye.transform().set_position({0.0f, 2.0f, -4.0f});
        GameObject& map_eye = s.create_object("Minimap Camera");
        Camera& map = map_eye.add_component<Camera>();
        map.orthographic = true;
        map.orthographic_size = 70.0f;
        map_eye.transform().set_position({0.0f, -23.0f, 0.0f});
        map_eye.transform().set_euler_angles({90.0f, 30.0f, 0.0f});
        GameObject& layer = make_canvas(s, "UI_game");
        for (int i = 0; i < homes; ++i) {
            // Rows of six, 12 m apart: home 7 stands at (12, 0, 12) and home 29 at (60, 0, 48).
            const glm::vec3 at{static_cast<float>(i % 6) * 12.0f, 0.0f, static_cast<float>(i / 6) * 12.0f};
            GameObject& o = s.create_object("house_sale");
            o.transform().set_position(at);
            o.add_component<BoxCollider>(glm::vec3(3.6f, 3.0f, 3.6f)).set_trigger(true);
            o.add_component<AudioSource>();
            house_sale& sale = o.add_component<house_sale>();
            // Cycles through 1, 2 and 3, so with 30 homes each number is used ten times.
            sale.count_this_house = i % 3 + 1;
            sale.UI_dealer_dialog = &make_image(s, "dialog", layer).game_object();
            // The text is parented to the dialog made on the line before, so that pointer must be
            // set first; the button and its caption follow the same order.
            sale.text_dialog = &make_text(s, "line", *sale.UI_dealer_dialog, "");
            sale.UI_game_buttonBuyHouse = &make_image(s, "button", layer).game_object();
            sale.UI_game_buttonBuyHouse_text = &make_text(s, "caption", *sale.UI_game_buttonBuyHouse, "");
            // Every index adds an owned home beside the one for sale, so a count of 30 means 30 of
            // both.
            GameObject& owned = s.create_object("purchased_house");
            owned.transform().set_position(at + glm::vec3(0.0f, 1.6f, -2.5f));
            WorldLabel& plate = owned.add_component<WorldLabel>();
            plate.label = &make_image(s, "plate", layer).game_object();
            plate.camera = &view;
            make_minimap_mark(s, owned, at, minimap_house_mark(glm::vec4(1.0f), 13.0f), map);
        }
        GameObject& player = s.create_object("player");
        player.set_tag("Player");
        // Inside home 0's trigger volume only. The next home is 12 m away, far beyond the two
        // boxes' combined half widths of 2.1 m.
        player.transform().set_position({0.0f, 0.5f, 0.0f});
        // Kinematic because the scene has no ground: gravity would otherwise pull the player out
        // of the volume.
        player.add_component<Rigidbody>(1.0f).set_kinematic(true);
        player.add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f));
    });
    // Two simulated seconds take start-up, and several of the sellers' half-second checks, out of
    // the measurement.
    for (int i = 0; i < 120; ++i) w.engine.step(1.0 / 60.0);
    for (auto _ : state) w.engine.step(1.0 / 60.0);
    state.counters["homes"] = homes;
}
// The run with 0 homes is the baseline. The time at 30 less the time at 3, divided by 27,
// estimates the cost of one more home.
BENCHMARK(BM_HomesFrame)->Arg(0)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talmesa
