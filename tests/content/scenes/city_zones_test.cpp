// The city's zones as shipped and as the game plays them: the doors of the
// shop and the café, the rooms behind them, the clearway on Park Street and
// the sea front.
#include <gtest/gtest.h>

#include "content/city/city_zones_data.hpp"
#include "content/city/interior_models.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/control/GameControl.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/world/Game_controller.hpp"
#include "game/world/Int_teleport_point.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_names.hpp"
#include "kits/vehicle/vehicle_entry.hpp"
#include "tests/content/city/city_test_support.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// The file is read once, on the first call, and the result lives until the program ends, so
// references and pointers into it stay valid across tests. A failed load records a failure on each
// call, not just the first, so a test that uses the zones fails under its own name. The empty
// CityZones it then returns keeps the reference valid.
const CityZones& shipped_zones() {
    static const CityZonesResult z = load_city_zones(city_zones_path());
    if (!z.ok()) {
        ADD_FAILURE() << z.error;
        static const CityZones none;
        return none;
    }
    return *z.zones;
}

// Works back from each interior's door to a building in the layout, then checks that the two agree
// on heading and that the building is a shopfront. The size check comes first because a loop over
// an empty list would pass without testing anything.
TEST(CityZonesData, EachInteriorDoorIsTheFrontDoorOfAShopOnTheStreet) {
    const CityLayout& city = city_test::shipped_city();
    ASSERT_GE(shipped_zones().interiors.size(), 2u);
    for (const InteriorPlace& p : shipped_zones().interiors) {
        SCOPED_TRACE(p.name);
        const Building* found = nullptr;
        for (const Building& b : city.buildings) {
            const BuildingPart& part = b.parts.front();
            // The front point is the middle of the part's front face: half its depth out from the
            // centre along its heading. A part 12 m deep has it 6 m from the centre.
            const glm::vec2 front = part.center + heading_direction(part.heading_deg) * (part.size.y * 0.5f);
            // Only a first part that stands on the ground counts, and the door must be within 0.3
            // m of the middle of its front. A door set well to one side of the front would find no
            // building.
            if (part.base == 0.0f && glm::distance(front, p.door) < 0.3f) found = &b;
        }
        ASSERT_NE(found, nullptr) << "no building has its front door there";
        EXPECT_EQ(found->parts.front().heading_deg, p.heading_deg) << "the doorway faces the way the front does";
        EXPECT_NE(found->district, "residential") << "only shopfronts have a shop door";
        EXPECT_NE(found->facade, FacadeStyle::house);
        // In front of it, the pavement of a street.
        const glm::vec2 pavement = p.door + heading_direction(p.heading_deg) * 2.6f;
        // The point 2.6 m out from the door has to be nearer to some road's area than the
        // pavement's width plus half a metre. One such road is enough.
        bool on_street = false;
        for (const RoadEdge& e : city.edges) on_street = on_street || e.area.distance(pavement) < city.sidewalk_width + 0.5f;
        EXPECT_TRUE(on_street);
        // The room lies under the city, above where a fallen player is caught.
        const InteriorModel room = build_interior(p.kind);
        // With a floor at -4 and a room 3 m high, the top counts as -0.8 and must be over a metre
        // below the road. The walking tests lean on this gap: they tell room from street by the
        // player's height alone.
        EXPECT_LT(p.floor_y + room.height + 0.2f, city.heights.road - 1.0f);
        EXPECT_GT(p.floor_y, -10.0f);
    }
    // Rooms never share space.
    const auto& all = shipped_zones().interiors;
    // Each pair is compared once, since k starts after i. The distance is between the doors on the
    // plan and leaves out floor height, so two rooms one above the other would fail as well.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t k = i + 1; k < all.size(); ++k)
            EXPECT_GT(glm::distance(all[i].door, all[k].door), 12.5f) << all[i].name << " and " << all[k].name;
}

// Compares the zones with the street layout they are laid over: the clearway by its two end points
// and its width, the sea zones by their overlap with the promenade blocks and their reach to the
// shore.
TEST(CityZonesData, TheClearwayCoversOneStreetKerbToKerbAndTheSeaZoneThePromenade) {
    const CityLayout& city = city_test::shipped_city();
    for (const NoExitPlace& z : shipped_zones().no_exit) {
        SCOPED_TRACE(z.name);
        const glm::vec2 along = heading_direction(z.heading_deg);
        // The ends lie half the length either side of the centre, so a 40 m zone is tested at 20 m
        // each way. Both must fall within one edge's area; a zone running from one street into
        // another leaves the pointer null.
        const glm::vec2 a = z.center - along * (z.length * 0.5f), b = z.center + along * (z.length * 0.5f);
        const RoadEdge* street = nullptr;
        for (const RoadEdge& e : city.edges)
            if (e.area.contains(a) && e.area.contains(b)) street = &e;
        ASSERT_NE(street, nullptr) << "both ends on the same street, clear of junctions";
        EXPECT_NEAR(z.width, 2.0f * street->half_width(), 0.01f);
    }
    // Without this an empty list would skip the loop below and the test would pass with no sea
    // zone at all.
    ASSERT_FALSE(shipped_zones().sea.empty());
    for (const SeaPlace& s : shipped_zones().sea) {
        bool promenade = false;
        for (const CityBlock& b : city.blocks)
            promenade = promenade || (b.kind == BlockKind::promenade && b.area.overlaps(Rect2{s.min, s.max}));
        EXPECT_TRUE(promenade) << s.name;
        // Overlapping a promenade block does not show how far the zone goes the other way, so its
        // lower edge is compared with the upper edge of the shore.
        EXPECT_LE(s.min.y, city.shore.area.max.y) << "it reaches the sea wall";
    }
}

// Feeds the parser small texts with one fault apiece and checks that it refuses them with an error
// pointing at the place: the file, the list and index, or the field.
TEST(CityZonesData, ABrokenFileNamesThePlace) {
    struct Case {
        const char* what;
        const char* text;
        // A fragment the error must contain, not the whole message, so the wording around it can
        // change without breaking the case.
        const char* says;
    };
    // Apart from the one fault, an entry is kept valid so that no other check can answer first.
    // The inside-out sea zone is reversed on one axis only: x runs from 5 down to 1, while y runs
    // properly from 5 to 9.
    const Case cases[] = {
        {"not json", "{", "zones.json: not valid JSON: "},
        {"unknown kind", R"({"format":1,"interiors":[{"name":"x","kind":"bank","door":[1,2],"heading":0,"floor_y":-4}],"no_exit":[],"sea":[]})",
         "interiors[0]: \"kind\""},
        {"a heading off the grid", R"({"format":1,"interiors":[{"name":"x","kind":"shop","door":[1,2],"heading":45,"floor_y":-4}],"no_exit":[],"sea":[]})",
         "\"heading\" must be"},
        {"a floor where a faller is caught", R"({"format":1,"interiors":[{"name":"x","kind":"shop","door":[1,2],"heading":0,"floor_y":-20}],"no_exit":[],"sea":[]})",
         "\"floor_y\""},
        {"no sea list", R"({"format":1,"interiors":[],"no_exit":[]})", "\"sea\" must be a list"},
        {"no format", R"({"interiors":[],"no_exit":[],"sea":[]})", "\"format\" must be 1"},
        {"a list where the top object goes", "[]", "expected an object at the top"},
        {"an entry that is no object", R"({"format":1,"interiors":[],"no_exit":[7],"sea":[]})", "no_exit[0] is not an object"},
        {"a door far out of any city", R"({"format":1,"interiors":[{"name":"x","kind":"shop","door":[1e8,2],"heading":0,"floor_y":-4}],"no_exit":[],"sea":[]})",
         "interiors[0]: \"door\" is out of range"},
        {"a sea zone inside out", R"({"format":1,"interiors":[],"no_exit":[],"sea":[{"name":"s","min":[5,5],"max":[1,9]}]})",
         "sea[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CityZonesResult r = parse_city_zones(c.text, "zones.json");
        EXPECT_FALSE(r.ok());
        // The error is printed in full when the fragment is missing, which shows what the parser
        // objected to instead.
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}

// The result of the search is dereferenced unchecked, so call this only once a scene with a tagged
// player is loaded.
GameObject& player_of(Harness& h) { return *h.scene().find_with_tag("Player"); }

// Gives the first café in file order, or null if there is none; callers assert on it before use.
// The pointer leads into the shared zones, so it outlives the harness of a test.
const InteriorPlace* shipped_cafe() {
    for (const InteriorPlace& p : shipped_zones().interiors)
        if (p.kind == InteriorKind::cafe) return &p;
    return nullptr;
}

// Three metres out on the pavement, facing the door.
void stand_before_the_door(GameObject& player, const InteriorPlace& place) {
    // The door's heading points out of the building, so the player is moved along it and turned
    // 180 degrees to face back. The door is a point on the plan: its y is the world's z.
    const glm::vec2 out = heading_direction(place.heading_deg);
    player.get_component<CharacterMotor>()->teleport(
        {place.door.x + out.x * 3.0f, 20.2f, place.door.y + out.y * 3.0f}, place.heading_deg + 180.0f);
}

// Goes through the door both ways with real key input, checking the player's height, the room's
// lamps and the ambient light on each side. The light must return to what it was before, not
// merely change.
TEST(CityZones, WalkingIntoTheCafeAndOutAgain) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(0.5);
    const InteriorPlace* cafe = shipped_cafe();
    ASSERT_NE(cafe, nullptr);
    GameObject& player = player_of(h);
    RenderSettings& light = h.scene().system<RenderSettings>();
    // Copied before going in, because the same settings object is changed indoors and compared
    // with this value at the end.
    const glm::vec3 city_ambient = light.ambient_color;
    GameObject* lamps = h.find("Interior_cafe")->find_descendant("int_lights");
    ASSERT_NE(lamps, nullptr);
    EXPECT_FALSE(lamps->active_self());

    // Three metres out on the pavement, walking north into the door.
    stand_before_the_door(player, *cafe);
    WalkingCamera* cam = h.scene().find_component<WalkingCamera>();
    // The walking keys go by the camera's view, so W leads to the door only once the camera looks
    // at it.
    cam->set_orbit(cafe->heading_deg + 180.0f, 15.0f);  // looking at the door
    cam->snap();
    h.step_seconds(0.5);
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    h.step_seconds(1.5);
    in.set_key(Key::w, false);
    h.step_seconds(0.5);
    EXPECT_NEAR(player.transform().position().y, cafe->floor_y, 0.1f) << "inside, on the café's floor";
    EXPECT_TRUE(lamps->active_self());
    EXPECT_EQ(light.ambient_color, glm::vec3(0.2f));
    EXPECT_TRUE(player.get_component<CharacterMotor>()->grounded());

    // Turned round, out through the door again.
    cam->set_orbit(cafe->heading_deg, 15.0f);
    // Gives the camera time to come round before W is pressed; the key would otherwise start from
    // the old view.
    h.step_seconds(0.3);
    in.set_key(Key::w, true);
    // Stops on the first frame the player is up at street height, so the key is let go near the
    // door and the 6 m check below holds. The 240 frames, four seconds, are a limit in case the
    // door does not work.
    for (int i = 0; i < 240 && player.transform().position().y < 10.0f; ++i) h.step();
    in.set_key(Key::w, false);
    h.step_seconds(0.5);
    const glm::vec3 p = player.transform().position();
    EXPECT_NEAR(p.y, 20.2f, 0.15f) << "back on the pavement";
    EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), cafe->door), 6.0f);
    EXPECT_FALSE(lamps->active_self());
    EXPECT_EQ(light.ambient_color, city_ambient);
}

// In, then back out with S held (toward the camera, which looks in from the
// door): out on the pavement the key goes on taking the player away from the
// door. The view used to swing round behind the player at the doorway, so the
// same key walked them straight back in, and out, and in.
TEST(CityZones, BackingOutOfTheCafeWithTheKeyHeldStaysOut) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(0.5);
    const InteriorPlace* cafe = shipped_cafe();
    ASSERT_NE(cafe, nullptr);
    GameObject& player = player_of(h);
    stand_before_the_door(player, *cafe);
    WalkingCamera* cam = h.scene().find_component<WalkingCamera>();
    cam->set_orbit(cafe->heading_deg + 180.0f, 15.0f);
    cam->snap();
    h.step_seconds(0.5);
    Input& in = h.engine().input();
    in.set_key(Key::w, true);
    h.step_seconds(1.5);
    in.set_key(Key::w, false);
    h.step_seconds(0.5);
    // Needed for the loop below to mean anything: a player who had never gone in would count as
    // outside from frame 0 and never as back in.
    ASSERT_LT(player.transform().position().y, 0.0f) << "inside";

    in.set_key(Key::s, true);
    // outside_from holds the first frame out on the street, -1 until then. back_in counts the
    // frames spent inside after it: out at frame 40 and inside again for frames 60 to 69 would
    // give 10.
    int outside_from = -1, back_in = 0;
    for (int i = 0; i < 300; ++i) {
        h.step();
        const bool outside = player.transform().position().y > 10.0f;
        if (outside && outside_from < 0) outside_from = i;
        if (!outside && outside_from >= 0) ++back_in;
    }
    in.set_key(Key::s, false);
    ASSERT_GE(outside_from, 0) << "out through the door";
    EXPECT_EQ(back_in, 0) << "and not back in while the key is held";
    const glm::vec3 p = player.transform().position();
    // Distance measured straight out from the door. Five metres out gives 5, five metres along the
    // wall gives 0, and a point behind the door is negative, so sliding along the front does not
    // pass.
    const float from_door = glm::dot(glm::vec2(p.x, p.z) - cafe->door, heading_direction(cafe->heading_deg));
    EXPECT_GT(from_door, 4.0f) << "walked on, away from the door";
}

// The car button and the far-car hint are offered on the street, never in
// the rooms under it: the café's doorways are gone through at moments that
// fall just after a position check, when what that check recorded is the
// most out of date. The checks run at 2.5, 5, 7.5 s (positions) and at 2, 4,
// 6, 8 s (the car's distance) after the start.
TEST(CityZones, TheCarButtonAndItsHintAreOfferedOnTheStreetOnly) {
    // Each case runs in its own harness as a timetable of moves and looks, while a check on every
    // frame makes sure that neither offer shows in the room.
    enum class Go { beside_the_car, to_the_cafe_pavement, in, out };
    // What must be showing on the first frame at or after this time. Looks sit just after a check,
    // such as 4.1 for the one at 4 s, so that its effect is already visible.
    struct Look {
        double at;
        bool button, hint;
    };
    // Moves and looks must both be in time order, as the loop only goes forward through them. In
    // the last case the 5 s check records the room, the player leaves at 5.1, the 6 s check brings
    // the button back and the hint is up by 7.1.
    struct Case {
        const char* what;
        std::vector<std::pair<double, Go>> moves;
        std::vector<Look> looks;
    };
    // The car stands where a new game puts it, about 107 m from the café's door.
    const std::vector<Case> cases = {
        {"on the street near the car", {}, {{4.1, false, false}, {8.1, false, false}}},
        {"on the street far from the car",
         {{2.1, Go::to_the_cafe_pavement}},
         {{4.1, true, false}, {5.1, true, true}}},
        {"into the café just after the street was recorded",
         {{2.1, Go::to_the_cafe_pavement}, {2.6, Go::in}},
         {{4.1, false, false}, {6.1, false, false}, {8.1, false, false}}},
        {"into the café while the hint is up, and out again",
         {{2.1, Go::to_the_cafe_pavement}, {5.5, Go::in}, {7.0, Go::out}},
         {{5.4, true, true}, {5.6, false, false}, {8.1, true, false}, {9.1, true, true}}},
        {"just back out, after the room was recorded",
         {{2.1, Go::to_the_cafe_pavement}, {2.6, Go::in}, {5.1, Go::out}},
         {{5.2, false, false}, {6.1, true, false}, {7.1, true, true}}},
    };
    const InteriorPlace* cafe = shipped_cafe();
    ASSERT_NE(cafe, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.load_scene(scene_numbers::city);
        GameObject& player = player_of(h);
        GameObject& car = *h.scene().find_with_tag("Vehicle");
        Game_controller* world = h.scene().find_component<Game_controller>();
        UIGame_promt* panel = h.scene().find_component<UIGame_promt>();
        ASSERT_TRUE(world && panel);
        Int_teleport_point *door_in = nullptr, *door_out = nullptr;
        for (Int_teleport_point* d : h.scene().find_components<Int_teleport_point>(true)) {
            if (d->game_object().name() == "Int_teleport_point_cafe") door_in = d;
            if (d->game_object().name() == "Int_teleport_point_cafe_out") door_out = d;
        }
        ASSERT_TRUE(door_in && door_out);
        auto stand = [&](glm::vec3 at) { player.get_component<CharacterMotor>()->teleport(at, 0.0f); };
        const glm::vec3 car_at = car.transform().position();
        // Ten metres from the car to begin with, so a case without moves stays near it and should
        // see no offer at all.
        stand({car_at.x, 20.2f, car_at.z - 10.0f});
        const glm::vec2 out = heading_direction(cafe->heading_deg);
        std::size_t move = 0, look = 0;
        bool was_inside = false;
        while (look < c.looks.size()) {
            h.step();
            const double t = h.time();
            // Moves are made after the step and before the button and hint are read, so the frame
            // of a teleport is judged with the player already in the new place. Several moves that
            // are due go in the same frame, in order.
            for (; move < c.moves.size() && c.moves[move].first <= t; ++move) {
                switch (c.moves[move].second) {
                    case Go::beside_the_car: stand({car_at.x, 20.2f, car_at.z - 10.0f}); break;
                    case Go::to_the_cafe_pavement:
                        stand({cafe->door.x + out.x * 4.0f, 20.2f, cafe->door.y + out.y * 4.0f});
                        break;
                    case Go::in: door_in->Teleport(); break;
                    case Go::out: door_out->Teleport(); break;
                }
            }
            // Read on every frame, not just at the looks, so that a button flashing up for one
            // frame in the room is caught.
            const bool button = world->button_find_teleport_car->active_self();
            const bool hint = panel->prompt_window->active_self();
            const bool inside = player.transform().position().y < 10.0f;
            // Never offered in the room: the button not for a single frame, the
            // hint gone by the panel's next frame.
            if (inside && (button || (hint && was_inside))) {
                ADD_FAILURE() << (button ? "the button" : "the hint") << " in the café at " << t << " s";
                // Leaves the frame loop, so a case reports its first bad frame once and the next
                // case still runs.
                break;
            }
            // Set after the check above, so it still tells of the previous frame there. That is
            // what allows the hint one frame after the teleport, while the button gets none.
            was_inside = inside;
            if (c.looks[look].at <= t) {
                EXPECT_EQ(button, c.looks[look].button) << "the button at " << t << " s";
                EXPECT_EQ(hint, c.looks[look].hint) << "the hint at " << t << " s";
                ++look;
            }
        }
    }
}

// Moves the player onto the promenade and 76 m off it again. The zone's flag and the sound source
// are checked separately, as either could change without the other.
TEST(CityZones, TheSeaIsHeardOnThePromenadeOnly) {
    Harness h;
    h.load_scene(scene_numbers::city);
    h.step_seconds(0.5);
    GameObject& player = player_of(h);
    auto* entry = player.get_component<VehicleEntry>();
    AudioSource* sea = entry->sea_sound.get();
    ASSERT_NE(sea, nullptr);
    EXPECT_FALSE(entry->in_sea());
    player.get_component<CharacterMotor>()->teleport({1100.0f, 20.2f, 624.0f}, 180.0f);
    h.step_seconds(0.5);
    EXPECT_TRUE(entry->in_sea());
    EXPECT_TRUE(sea->is_playing());
    player.get_component<CharacterMotor>()->teleport({1100.0f, 20.2f, 700.0f}, 0.0f);
    h.step_seconds(0.5);
    EXPECT_FALSE(entry->in_sea());
    EXPECT_FALSE(sea->is_playing());
}

// Drives the whole rule through one car: getting in, being refused on the clearway, the hint that
// explains it, and getting out beyond it. The order matters, since every stage starts from the
// seated state the one before left.
TEST(CityZones, NoGettingOutOnTheClearwayAndOutAgainBeyondIt) {
    Harness h;
    h.load_scene(scene_numbers::city);
    GameObject& player = player_of(h);
    GameObject* car = h.scene().find_with_tag("Vehicle");
    h.step_seconds(1.0);
    const glm::vec3 handle = car->find_descendant("HandleTrigger")->transform().position();
    // The player has to be at the door handle for F to mean getting in.
    player.transform().set_position({handle.x, 20.2f, handle.z});
    h.step_seconds(0.5);
    Input& in = h.engine().input();
    // The key is down for a single step, one press, and the two seconds after it let getting in or
    // out finish before the caller looks at the result.
    auto press_f = [&] {
        in.set_key(Key::f, true);
        h.step();
        in.set_key(Key::f, false);
        h.step_seconds(2.0);
    };
    press_f();
    auto* entry = player.get_component<VehicleEntry>();
    ASSERT_TRUE(entry->seated());
    GameObject* get_out = h.find("button_get_out");
    ASSERT_NE(get_out, nullptr);
    h.step_seconds(1.5);
    EXPECT_TRUE(get_out->active_self()) << "standing on Park Street before the clearway";

    const NoExitPlace& clearway = shipped_zones().no_exit.front();
    // The zone's centre is a point on the plan, so its y goes into the world's z. The 1.75 m
    // offset puts the car to one side of the street's centre line.
    car->transform().set_position({clearway.center.x, 20.3f, clearway.center.y - 1.75f});
    h.step_seconds(1.5);
    EXPECT_FALSE(Car_noexit_collider_controll::outcat_possible);
    EXPECT_FALSE(get_out->active_self()) << "at rest, but on the clearway";
    // A hint says why, where the button would have been offered.
    GameObject& hint = h.get("prompt_window");
    // Looks the text up afresh on each call, because the hint can be hidden and shown again
    // between the checks.
    const auto hint_title = [&] { return hint.find_descendant("prompt_name")->get_component<UiText>()->text; };
    EXPECT_TRUE(hint.active()) << "the hint comes up a second after the stop";
    EXPECT_EQ(hint_title(), "No stopping here");
    h.step_seconds(2.0);
    press_f();
    EXPECT_TRUE(entry->seated()) << "F does not get out there either";

    // A full length from the centre is half a length past the end: for a 40 m clearway the car
    // stands 20 m beyond it.
    car->transform().set_position({clearway.center.x + clearway.length, 20.3f, clearway.center.y - 1.75f});
    h.step_seconds(1.5);
    EXPECT_TRUE(Car_noexit_collider_controll::outcat_possible);
    EXPECT_TRUE(get_out->active_self());
    EXPECT_FALSE(hint.active()) << "the hint goes with the clearway";
    // Back on the clearway: said again, once.
    car->transform().set_position({clearway.center.x, 20.3f, clearway.center.y - 1.75f});
    h.step_seconds(1.5);
    EXPECT_TRUE(hint.active());
    EXPECT_EQ(hint_title(), "No stopping here");
    car->transform().set_position({clearway.center.x + clearway.length, 20.3f, clearway.center.y - 1.75f});
    h.step_seconds(1.5);
    // The same key press that was refused on the clearway now works, so the refusal came from the
    // place and not from the key or the car.
    press_f();
    EXPECT_FALSE(entry->seated());
}

}  // namespace
}  // namespace talmesa
