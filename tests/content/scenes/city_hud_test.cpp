// The city's screen at the sizes people play it: whatever is shown together
// can be pressed on its own, with no button lying over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/scenes/scenes.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_text.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_widget.hpp"
#include "game/ads/Rating_terminal.hpp"
#include "game/control/GameControl.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/text_fit.hpp"

namespace talmesa {
namespace {

using testing::Harness;

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

void collect_widgets(GameObject& o, std::vector<GameObject*>& out) {
    if (!o.active()) return;
    if (const UiWidget* w = o.get_component<UiWidget>(); w && w->interactable && w->enabled()) out.push_back(&o);
    for (GameObject* child : o.children()) collect_widgets(*child, out);
}

// Shown and drawn: a reading whose backing is switched off is out of the way.
bool drawn(const GameObject& o) {
    const UiImage* image = o.get_component<UiImage>();
    return o.active() && (!image || image->enabled());
}

struct Moment {
    const char* name;
    // Puts the city into the moment; false when it could not get there.
    bool (*reach)(Harness& h);
};

GameObject& player(Harness& h) { return *h.scene().find_with_tag("Player"); }

bool stand_at(Harness& h, std::string_view tag) {
    GameObject* spot = h.scene().find_with_tag(tag);
    if (!spot) return false;
    const glm::vec3 p = spot->transform().position();
    player(h).get_component<CharacterMotor>()->teleport({p.x, 20.3f, p.z}, 0.0f);
    h.step_seconds(0.5);
    return true;
}

const Moment kMoments[] = {
    {"on_foot", [](Harness&) { return true; }},
    {"at_the_drivers_door",
     [](Harness& h) { return stand_at(h, "HandleTrigger") && h.find("button_get_in") != nullptr; }},
    {"at_the_bonnet",
     [](Harness& h) {
         // The part buttons come up once the view is near the car, looked at every 2.5 s.
         if (!stand_at(h, "OpenCar_BonnetTrigger")) return false;
         h.step_seconds(2.5);
         return h.find("button_open_car_elements") != nullptr;
     }},
    {"far_from_the_car",
     [](Harness& h) {
         GameObject* car = h.scene().find_with_tag("Vehicle");
         const glm::vec3 c = car->transform().position();
         player(h).get_component<CharacterMotor>()->teleport({c.x - 90.0f, 20.3f, c.z - 30.0f}, 0.0f);
         h.step_seconds(2.5);
         return h.find("button_find_car") != nullptr;
     }},
    {"at_the_rating_terminal",
     [](Harness& h) {
         // Up close, in front of its screen: its panels come up at the next distance check.
         GameObject* terminal = h.find("Rating_terminal");
         if (!terminal) return false;
         const glm::vec3 front = terminal->transform().position() + terminal->transform().rotation() * glm::vec3(0, 0, 4);
         player(h).get_component<CharacterMotor>()->teleport({front.x, front.y + 0.3f, front.z}, 0.0f);
         h.step_seconds(1.5);
         return h.find("UI_rating_terminal") != nullptr;
     }},
    {"driving_by_touch",
     [](Harness& h) {
         if (!stand_at(h, "HandleTrigger")) return false;
         h.get("GameControl").get_component<GameControl>()->controlMode = 2;
         h.get("button_get_in").get_component<Button>()->click();
         h.step_seconds(1.5);
         return player(h).get_component<VehicleEntry>()->seated() && h.find("pedal_gas") != nullptr;
     }},
};

TEST(CityHud, NoShownButtonOrReadingLiesOverAnotherAtAnyScreenSize) {
    const glm::ivec2 screens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {1280, 960}, {2048, 1536}};
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.name);
        Harness h;
        h.load_scene(scene_numbers::city);
        h.step_seconds(1.0);
        ASSERT_TRUE(m.reach(h)) << "could not reach the moment";
        GameObject& layer = h.get("UI_game");
        std::vector<GameObject*> shown;
        collect_widgets(layer, shown);
        ASSERT_GE(shown.size(), 3u);
        // What the eyes need to read stays clear of the buttons and of each other.
        for (const char* panel : {"Money", "GoldParts", "Minimap", "Location", "speedometer"})
            if (GameObject* o = h.find(panel); o && drawn(*o)) shown.push_back(o);
        // Panels over the city layer (the rating terminal's) keep clear of all of it.
        std::vector<GameObject*> over;
        for (const char* panel : {"dialog", "UI_terminal_display", "UI_display_no_connection", "UI_display_success"})
            if (GameObject* o = h.find(panel)) over.push_back(o);
        UiSystem& ui = h.scene().system<UiSystem>();
        for (const glm::ivec2 screen : screens) {
            SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const auto a = ui.screen_rect(*shown[i], screen);
                ASSERT_TRUE(a.has_value()) << shown[i]->name();
                EXPECT_GE(a->min.x, 0.0f) << shown[i]->name() << " off the left edge";
                EXPECT_GE(a->min.y, 0.0f) << shown[i]->name() << " off the top";
                EXPECT_LE(a->max.x, static_cast<float>(screen.x)) << shown[i]->name() << " off the right edge";
                EXPECT_LE(a->max.y, static_cast<float>(screen.y)) << shown[i]->name() << " off the bottom";
                for (std::size_t j = i + 1; j < shown.size(); ++j) {
                    const auto b = ui.screen_rect(*shown[j], screen);
                    EXPECT_FALSE(overlaps(*a, *b)) << shown[i]->name() << " and " << shown[j]->name() << " overlap";
                }
                for (GameObject* o : over) {
                    const auto b = ui.screen_rect(*o, screen);
                    ASSERT_TRUE(b.has_value()) << o->name();
                    EXPECT_FALSE(overlaps(*a, *b)) << o->name() << " covers " << shown[i]->name();
                }
            }
            for (GameObject* o : over) {
                const auto b = ui.screen_rect(*o, screen);
                EXPECT_GE(b->min.x, 0.0f) << o->name() << " off the left edge";
                EXPECT_LE(b->max.x, static_cast<float>(screen.x)) << o->name() << " off the right edge";
            }
        }
    }
}

// The minimap and the street caption step aside for the rating terminal's panels
// and come back once the player walks off.
TEST(CityHud, TheMapCornerComesBackAfterTheRatingTerminal) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    const Moment& at_terminal = *std::find_if(std::begin(kMoments), std::end(kMoments), [](const Moment& m) {
        return std::string_view(m.name) == "at_the_rating_terminal";
    });
    ASSERT_TRUE(at_terminal.reach(h));
    EXPECT_EQ(h.find("Minimap"), nullptr);
    EXPECT_EQ(h.find("Minimap Camera"), nullptr);
    EXPECT_FALSE(h.get("Location").get_component<UiImage>()->enabled());
    EXPECT_FALSE(h.get("LocationText").get_component<UiText>()->enabled());
    const glm::vec3 at = player(h).transform().position();
    player(h).get_component<CharacterMotor>()->teleport({at.x + 60.0f, at.y, at.z}, 0.0f);
    h.step_seconds(1.5);
    EXPECT_EQ(h.find("UI_rating_terminal"), nullptr) << "still up 60 m away";
    EXPECT_NE(h.find("Minimap"), nullptr);
    EXPECT_NE(h.find("Minimap Camera"), nullptr);
    EXPECT_TRUE(h.get("Location").get_component<UiImage>()->enabled());
    EXPECT_TRUE(h.get("LocationText").get_component<UiText>()->enabled());
}

// A hint and the rating terminal both want the top of the screen: while a
// hint is up the terminal's panels wait, neither drawn nor pressable, and
// come up once it has gone, the player still standing there.
TEST(CityHud, TheRatingTerminalWaitsWhileAHintIsUp) {
    const glm::ivec2 screens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1280, 800}, {1280, 960}, {2048, 1536}};
    Harness h;
    // On line, so the terminal shows its buttons.
    for (int i = 0; i < 12; ++i) h.web().queue_reply({true, 200});
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    const Moment& at_terminal = *std::find_if(std::begin(kMoments), std::end(kMoments), [](const Moment& m) {
        return std::string_view(m.name) == "at_the_rating_terminal";
    });
    ASSERT_TRUE(at_terminal.reach(h));
    GameObject& terminal = h.get("UI_rating_terminal");
    const Canvas& canvas = *terminal.get_component<Canvas>();
    ASSERT_TRUE(canvas.enabled()) << "no hint: the terminal is up";
    UIGame_promt::prompt_nomber = UIGame_promt::kLostMyCar;
    UIGame_promt::prompt_active = true;
    UIGame_promt::prompt_stopactive = true;
    h.step_seconds(1.5);
    GameObject& hint = h.get("prompt_window");
    ASSERT_TRUE(hint.active());
    ASSERT_TRUE(terminal.active()) << "the player still stands at the terminal";
    UiSystem& ui = h.scene().system<UiSystem>();
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        h.engine().input().set_screen_size(screen);
        h.step();
        const auto w = ui.screen_rect(hint, screen);
        ASSERT_TRUE(w.has_value());
        for (const char* panel : {"dialog", "UI_terminal_display", "UI_display_no_connection", "UI_display_success"}) {
            GameObject* o = terminal.find_descendant(panel);
            ASSERT_NE(o, nullptr) << panel;
            if (!o->active() || !canvas.enabled()) continue;
            const auto r = ui.screen_rect(*o, screen);
            ASSERT_TRUE(r.has_value()) << panel;
            EXPECT_FALSE(overlaps(*w, *r)) << panel << " is drawn over the hint";
        }
        // Nothing of the terminal's takes a press while it waits.
        GameObject* button = terminal.find_descendant("button_rating");
        ASSERT_TRUE(button && button->active());
        const glm::vec2 rate = ui.screen_rect(*button, screen)->center();
        const GameObject* pressed = ui.find_widget_at(rate);
        EXPECT_TRUE(!pressed || pressed->name() != "button_rating") << "the rate button is live under the hint";
    }
    h.step_seconds(UIGame_promt::kOnScreenSeconds);
    EXPECT_FALSE(hint.active());
    EXPECT_TRUE(terminal.active());
    EXPECT_TRUE(canvas.enabled()) << "the hint has gone: the terminal is back";
}

// The hint panel has room for its lines on every screen shape and keeps clear
// of everything shown at the car's door, where the door buttons come up under
// it. On a 4:3 screen the gap along the top between the counters and the
// garage button is a quarter of a 16:9 one's, so there it moves down.
// Driving by touch, the pedals and the steering leave the car in sight: on a
// 4:3 tablet the row of pedals once reached in over half of it.
TEST(CityHud, TheDrivingControlsLeaveTheCarInSightAtAnyScreenSize) {
    const glm::ivec2 screens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1280, 800}, {1280, 960}, {2048, 1536}};
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(1.0);
    const Moment& driving = *std::find_if(std::begin(kMoments), std::end(kMoments), [](const Moment& m) {
        return std::string_view(m.name) == "driving_by_touch";
    });
    ASSERT_TRUE(driving.reach(h));
    const Camera* camera = h.scene().find_component<CarFollowCamera>()->game_object().get_component<Camera>();
    GameObject& body = *h.scene().find_with_tag("Vehicle")->find_descendant("body");
    const Mesh& mesh = *body.get_component<MeshRenderer>()->mesh();
    UiSystem& ui = h.scene().system<UiSystem>();
    for (const glm::ivec2 screen : screens) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        h.engine().input().set_screen_size(screen);
        h.step();
        // The car body's box on the screen, as the car camera sees it now.
        UiRect car{glm::vec2(1e9f), glm::vec2(-1e9f)};
        const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 lo = mesh.bounds_min(), hi = mesh.bounds_max();
            const glm::vec3 local{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
            const glm::vec3 v = camera->world_to_viewport_point(body.transform().transform_point(local), aspect);
            const glm::vec2 at{v.x * static_cast<float>(screen.x), (1.0f - v.y) * static_cast<float>(screen.y)};
            car.min = glm::min(car.min, at);
            car.max = glm::max(car.max, at);
        }
        ASSERT_GT(car.width(), 0.0f);
        float covered = 0.0f;
        for (const char* control : {"pedal_gas", "pedal_brake", "pedal_handbrake", "pedal_shift", "steering",
                                    "button_camera", "button_horn"}) {
            const auto r = ui.screen_rect(h.get(control), screen);
            ASSERT_TRUE(r.has_value()) << control;
            const glm::vec2 lo = glm::max(r->min, car.min), hi = glm::min(r->max, car.max);
            if (hi.x > lo.x && hi.y > lo.y) covered += (hi.x - lo.x) * (hi.y - lo.y);
        }
        EXPECT_LT(covered / (car.width() * car.height()), 0.05f) << "of the car under the driving controls";
    }
}

// At the door, far from the car (the find-car button up, which the lost-car
// hint points at) and driving (the clearway's hint, beside the speedometer
// and the driving buttons).
TEST(CityHud, TheHintPanelHasRoomAndKeepsClearAtAnyScreenSize) {
    const glm::ivec2 screens[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1280, 800}, {1280, 960}, {2048, 1536}};
    for (const char* moment : {"at_the_drivers_door", "far_from_the_car", "driving_by_touch"}) {
        SCOPED_TRACE(moment);
        Harness h;
        h.load_scene(scene_numbers::city);
        h.step_seconds(1.0);
        const Moment& m = *std::find_if(std::begin(kMoments), std::end(kMoments),
                                        [&](const Moment& k) { return std::string_view(k.name) == moment; });
        ASSERT_TRUE(m.reach(h));
        // Hidden until a hint comes up: shown here as a hint would show it.
        GameObject* hidden = nullptr;
        for (GameObject* child : h.get("UIGame_promt").children())
            if (child->name() == "prompt_window") hidden = child;
        ASSERT_NE(hidden, nullptr);
        GameObject& window = *hidden;
        window.set_active(true);
        std::vector<GameObject*> shown;
        collect_widgets(h.get("UI_game"), shown);
        for (const char* panel : {"Money", "GoldParts", "Minimap", "Location", "speedometer"})
            if (GameObject* o = h.find(panel); o && drawn(*o)) shown.push_back(o);
        UiSystem& ui = h.scene().system<UiSystem>();
        for (const glm::ivec2 screen : screens) {
            SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
            h.engine().input().set_screen_size(screen);
            h.step();
            const auto w = ui.screen_rect(window, screen);
            ASSERT_TRUE(w.has_value());
            // In reference pixels (the city's screen matches a height of 1080).
            const float per_ref = static_cast<float>(screen.y) / 1080.0f;
            EXPECT_GE((w->max.x - w->min.x) / per_ref, 600.0f) << "too narrow for its lines";
            EXPECT_GE((w->max.y - w->min.y) / per_ref, 180.0f) << "too low for its lines";
            EXPECT_GE(w->min.x, 0.0f);
            EXPECT_LE(w->max.x, static_cast<float>(screen.x));
            for (GameObject* o : shown) {
                if (o == &window || !drawn(*o)) continue;  // stepped aside for the hint
                const auto r = ui.screen_rect(*o, screen);
                ASSERT_TRUE(r.has_value()) << o->name();
                EXPECT_FALSE(overlaps(*w, *r)) << "the hint panel covers " << o->name();
            }
        }
    }
}

// The worded buttons of the city layer (get in, open a part, ...) share one weight.
TEST(CityHud, EveryWordedButtonIsBold) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step();
    int seen = 0;
    for (const auto& o : h.scene().objects()) {
        if (!o->get_component<Button>() || !o->get_component_in_parent<Canvas>()) continue;
        if (o->get_component_in_parent<Canvas>()->game_object().name() != "UI_game") continue;
        GameObject* text = o->child("text");
        const UiText* words = text ? text->get_component<UiText>() : nullptr;
        // The icon buttons carry no words; the car's buttons get theirs when they come up.
        const bool worded = !words ? false
                                   : !words->text.empty() || o->name() == "button_get_in" ||
                                         o->name() == "button_open_car_elements";
        if (!worded) continue;
        ++seen;
        EXPECT_TRUE(words->bold) << o->name();
    }
    EXPECT_GE(seen, 2);
}

// Up close to a named object, in front of it: its panels come up at the next distance check.
bool in_front_of(Harness& h, std::string_view name, float distance) {
    GameObject* o = h.find(name);
    if (!o) return false;
    const glm::vec3 front = o->transform().position() + o->transform().rotation() * glm::vec3(0, 0, distance);
    player(h).get_component<CharacterMotor>()->teleport({front.x, front.y + 0.3f, front.z}, 0.0f);
    h.step_seconds(1.5);
    return true;
}

bool show_hint(Harness& h, std::int32_t number) {
    UIGame_promt::prompt_active = true;
    UIGame_promt::prompt_stopactive = true;
    UIGame_promt::prompt_nomber = number;
    h.step_seconds(1.5);
    return true;
}

const Moment kWordedMoments[] = {
    {"the start hint", [](Harness& h) { return show_hint(h, UIGame_promt::kStartGame); }},
    {"the car hint", [](Harness& h) { return show_hint(h, UIGame_promt::kFirstNearCar); }},
    {"the houses hint", [](Harness& h) { return show_hint(h, UIGame_promt::kSentenceBuyHouse); }},
    {"the first home's hint", [](Harness& h) { return show_hint(h, UIGame_promt::kPurchasedHouse1); }},
    {"the lost car hint", [](Harness& h) { return show_hint(h, UIGame_promt::kLostMyCar); }},
    {"the clearway hint", [](Harness& h) { return show_hint(h, UIGame_promt::kNoExit); }},
    {"the clearway hint, driving",
     [](Harness& h) {
         const Moment& driving = *std::find_if(std::begin(kMoments), std::end(kMoments), [](const Moment& m) {
             return std::string_view(m.name) == "driving_by_touch";
         });
         return driving.reach(h) && show_hint(h, UIGame_promt::kNoExit);
     }},
    {"the realtor's greeting", [](Harness& h) { return in_front_of(h, "Realtor", 2.0f); }},
    {"at the driver's door", [](Harness& h) { return stand_at(h, "HandleTrigger") && h.find("button_get_in"); }},
    {"at the bonnet",
     [](Harness& h) {
         if (!stand_at(h, "OpenCar_BonnetTrigger")) return false;
         h.step_seconds(2.5);
         return h.find("button_open_car_elements") != nullptr;
     }},
    {"at the boot",
     [](Harness& h) {
         if (!stand_at(h, "OpenCar_BaggageTrigger")) return false;
         h.step_seconds(2.5);
         return h.find("button_open_car_elements") != nullptr;
     }},
    {"the rating terminal", [](Harness& h) { return in_front_of(h, "Rating_terminal", 4.0f); }},
    {"the terminal declined",
     [](Harness& h) {
         if (!in_front_of(h, "Rating_terminal", 4.0f)) return false;
         Rating_terminal* t = h.scene().find_component<Rating_terminal>();
         if (!t) return false;
         t->ButtonNo();
         h.step_seconds(0.5);
         return true;
     }},
};

// What the city writes on its panels fits them in both languages on the
// screen shapes people play on, with a long name in the lines that say it:
// none runs out of its box (the terminal's Russian title wrapped down onto
// its buttons on a 4:3 screen, and the longest hints ran past the panel's foot).
TEST(CityHud, EveryShownTextFitsItsBoxInBothLanguages) {
    for (const float language : {0.0f, 1.0f}) {
        for (const glm::ivec2 screen : {glm::ivec2{1280, 720}, glm::ivec2{2340, 1080}, glm::ivec2{1280, 960}}) {
            for (const Moment& m : kWordedMoments) {
                SCOPED_TRACE(::testing::Message() << (language == 1.0f ? "ru" : "en") << ", " << screen.x << "x"
                                                  << screen.y << ", " << m.name);
                Harness h;
                h.prefs().set_float("language", language);
                h.prefs().set_string("playername_save", "Константин");
                h.prefs().set_int("sexual_character", 1);
                h.prefs().set_int("continue_save", 1);
                h.engine().input().set_screen_size(screen);
                h.load_scene(scene_numbers::city);
                h.step_seconds(1.0);
                ASSERT_TRUE(m.reach(h)) << "could not reach the moment";
                EXPECT_GT(testing::expect_shown_texts_fit(h, screen), 2);
            }
        }
    }
}

}  // namespace
}  // namespace talmesa
