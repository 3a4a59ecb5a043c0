/*
 * Puts the player and the car back where the save left them, then keeps their places, the money
 * and the gold parts saved while the game runs. awake() runs restore(), which fills the recorded
 * places and starts three endless routines: one saves the counters, one samples, corrects and
 * saves the places, and one offers the teleport button when the car is far off. These share
 * player_position and maincar_position with the teleport and quit handlers, so the fields hold the
 * last accepted sample and may lag behind the live transforms. update() drives the minimap icon
 * and two timers.
 */
#include "game/world/Game_controller.hpp"

#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/control/GameControl.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/character/character_motor.hpp"
#include "kits/character/walking_camera.hpp"
#include "kits/vehicle/car_follow_camera.hpp"
#include "kits/vehicle/vehicle_entry.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool shown) {
    if (o) o->set_active(shown);
}
glm::vec3 local_euler(const GameObject& o) { return o.transform().local_euler_angles(); }
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Rotation is tested along with position, since a body can break in either one.
bool finite(const Transform& t) {
    const glm::quat q = t.rotation();
    return finite(t.position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w);
}
// A saved number that is no number (a save made after a physics blow-up) reads as absent.
float saved_or(const PrefStore& store, FloatKey key, float lift = 0.0f) {
    if (!store.has_key(key.name)) return key.absent;
    const float v = store.get_float(key.name);
    // The lift goes on stored values only: a saved height of 20.0 comes back as 20.5, while an
    // absent player height stays at its default 20.3.
    return std::isfinite(v) ? v + lift : key.absent;
}
}  // namespace

void Game_controller::awake() { restore(); }

// Keeps the chosen body and destroys the other. With neither 1 nor 2 stored, both stay and
// main_game_player remains as it was set.
void Game_controller::choose_character() {
    const int chosen = read(prefs(), keys::sexual_character);
    Handle<GameObject> keep, drop;
    if (chosen == 2) {
        keep = main_character_woman;
        drop = main_character_man;
    } else if (chosen == 1) {
        keep = main_character_man;
        drop = main_character_woman;
    } else {
        return;
    }
    main_game_player = keep;
    // The camera is given the kept body first, so it does not go on targeting the one about to be
    // destroyed.
    if (auto* cam = scene().find_component<WalkingCamera>(); cam && keep) cam->target = keep;
    if (drop) drop->destroy();
}

void Game_controller::restore() {
    PrefStore& store = prefs();
    // Comes before any placing, because the code below moves whatever main_game_player refers to.
    choose_character();

    // The car: saved heights come back half a metre higher, so nothing starts in the road.
    const float car_x = saved_or(store, keys::maincar_posX);
    const float car_y = saved_or(store, keys::maincar_posY, 0.5f);
    const float car_z = saved_or(store, keys::maincar_posZ);
    const float car_heading = saved_or(store, keys::maincar_rotY);
    // The recorded fields are seeded here so that a save made before the first sample writes the
    // restored place back.
    maincar_position = {car_x, car_y, car_z};
    maincar_rotation.y = car_heading;
    if (main_game_car) {
        main_game_car->transform().set_local_position(maincar_position);
        main_game_car->transform().set_local_euler_angles({0.0f, car_heading, 0.0f});
    }

    const int in_car = read(store, keys::player_incar);
    point_player_spawn_near_car = scene().find("carpoint_player_spawn");

    const float x = saved_or(store, keys::player_posX);
    const float y = saved_or(store, keys::player_posY, 0.5f);
    const float z = saved_or(store, keys::player_posZ);
    const float heading = saved_or(store, keys::player_rotY);
    player_position = {x, y, z};
    player_rotation.y = heading;
    if (main_game_player) {
        Transform& t = main_game_player->transform();
        // A stored value other than 0 or 1 matches neither branch and leaves the player where the
        // scene has them.
        if (in_car == 1) {
            // A player who was driving stands beside the car, on foot: on the
            // side there is room to stand, as when getting out.
            if (point_player_spawn_near_car) {
                glm::vec3 at = point_player_spawn_near_car->transform().position();
                // Without a VehicleEntry or a car, the spawn point itself is used.
                if (const auto* entry = main_game_player->get_component<VehicleEntry>(); entry && main_game_car)
                    at = entry->exit_place(*main_game_car, at);
                t.set_position(at);
            }
            t.set_local_euler_angles({0.0f, car_heading, 0.0f});
        } else if (in_car == 0) {
            // This half metre comes on top of the one from saved_or: a saved height of 20.0 puts
            // the player at 21.0, while player_position holds 20.5.
            t.set_local_position({x, y + 0.5f, z});
            t.set_local_euler_angles({0.0f, heading, 0.0f});
        }
    }

    show(button_find_teleport_car, false);
    if (horn_2) horn_2->stop();

    // Part drops already collected are gone from the city.
    const std::pair<FlagKey, const char*> drops[] = {
        {keys::unlock_wheel3_save, "Drop_wheel03"},     {keys::unlock_wheel4_save, "Drop_wheel04"},
        {keys::unlock_wheel5_save, "Drop_wheel05"},     {keys::unlock_spoiler2_save, "Drop_spoiler02"},
        {keys::unlock_spoiler3_save, "Drop_spoiler03"},
    };
    for (const auto& [key, name] : drops) {
        if (!is_set(store, key)) continue;
        temp_drop_object = scene().find(name);
        if (temp_drop_object) temp_drop_object->destroy();
    }

    // Started last, since the routines save the recorded places filled in above.
    start_routine(Save_money_diamond());
    start_routine(Check_player_position());
    start_routine(Check_player_and_car_distance());
}

// Answers from cached handles, as update() may ask every frame. The scene is searched again only
// when no cached camera is left, and then at most once a second.
bool Game_controller::car_follow_camera_enabled() {
    bool any_left = false;
    for (const Handle<CarFollowCamera>& h : follow_cameras_) {
        CarFollowCamera* cam = h.get();
        if (!cam) continue;
        any_left = true;
        if (cam->enabled_flag()) return true;
    }
    // Living but disabled cameras settle the answer without a search, so a camera created later is
    // picked up only after the cached ones are gone.
    if (any_left) return false;
    const double now = clock().time();
    if (now - follow_cameras_found_at_ < 1.0) return false;
    follow_cameras_found_at_ = now;
    follow_cameras_.clear();
    for (CarFollowCamera* cam : scene().find_components<CarFollowCamera>(true)) follow_cameras_.emplace_back(cam);
    for (const Handle<CarFollowCamera>& h : follow_cameras_)
        if (h->enabled_flag()) return true;
    return false;
}

void Game_controller::update() {
    if (main_camera) main_camera_rotation = main_camera->transform().euler_angles();
    if (minimap_car_icon && main_game_car) {
        const glm::vec3 car = main_game_car->transform().position();
        // The icon takes its x and z from the car but its heading from the camera.
        minimap_car_icon->transform().set_position({car.x, -62.3f, car.z});
        minimap_car_icon->transform().set_euler_angles({0.0f, main_camera_rotation.y, 0.0f});
        // The icon marks the car while the player is on foot.
        minimap_car_icon->set_active(!car_follow_camera_enabled());
    }
    const Nanos dt = clock().delta_ns();
    // While this flag is set the button is held back: Check_player_and_car_distance() will not
    // bring it up until ten seconds have been counted here.
    if (visible_button_teleport) {
        if (button_lock_.tick_up(visible_button_telep_timer, 10.0f, dt)) {
            visible_button_teleport = false;
            visible_button_telep_timer = 0.0f;
        }
    }
    // The flash is still shown on the frame its five seconds run out; the else branch hides it on
    // the next one.
    if (visible_animation_backflash_car) {
        const bool over = backflash_.tick_up(visible_animation_backflash_car_timer, 5.0f, dt);
        show(minimap_car_backflash, true);
        if (over) {
            visible_animation_backflash_car = false;
            visible_animation_backflash_car_timer = 0.0f;
        }
    } else {
        show(minimap_car_backflash, false);
    }
}

Routine Game_controller::Save_money_diamond() {
    while (true) {
        co_await wait(2.0);
        // The counters are written as they stand, so they must hold the loaded amounts before the
        // first two-second wait ends, or the saved ones are overwritten.
        write(prefs(), keys::moneys_save, Garage_controller::moneys);
        write(prefs(), keys::goldparts_save, Garage_controller::gold_parts);
    }
}

// Height plays no part, and a place exactly on a limit is inside. Comparisons with NaN are false,
// so a broken position would pass as inside; test it with finite() first.
bool Game_controller::outside_city(glm::vec3 p) { return p.x < kMinX || p.x > kMaxX || p.z < kMinZ || p.z > kMaxZ; }

Routine Game_controller::Check_player_position() {
    while (true) {
        co_await wait(2.5);
        PrefStore& store = prefs();
        if (main_game_player && main_game_car) {
            Transform& player = main_game_player->transform();
            if (!finite(player)) {
                // Seated, the player rides with the car, which is put back below.
                if (!main_game_player->parent()) put_back_player();
            } else if (sample_player_place()) {
                // Reached only after a fresh sample, so a player within 6 m of the car is not
                // corrected here.
                const float heading = player_rotation.y;
                if (player_position.y < -10.0f) set_player_down({player_position.x, kSafeHeight, player_position.z}, heading);
                // player_position still holds the sampled place, not the corrected one. A player
                // both too low and outside is therefore moved twice and ends at kPlayerSafePlace.
                if (outside_city(player_position)) set_player_down(kPlayerSafePlace, heading);
            }
        }
        if (GameControl::driving) {
            // The place on foot is not written while driving; restore() uses the car's spawn point
            // for a stored 1.
            write(store, keys::player_incar, 1);
        } else {
            save_player_place();
            write(store, keys::player_incar, 0);
            log().line("save_player_position");
        }
        if (main_game_car) {
            Transform& car = main_game_car->transform();
            if (!finite(car)) {
                // maincar_position is not resampled in this case, so the car goes back to its last
                // finite place.
                put_back_car();
            } else {
                sample_car_place();
                if (maincar_position.y < 15.0f)
                    set_car_down({maincar_position.x, kSafeHeight, maincar_position.z}, maincar_rotation.y);
                if (outside_city(maincar_position)) set_car_down(kCarSafePlace, kCarSafeHeading);
            }
        }
        // What was found is saved, not what it was corrected to.
        save_car_place();
        log().line("save_car_position");
    }
}

Routine Game_controller::Check_player_and_car_distance() {
    while (true) {
        co_await wait(2.0);
        // With no player or no car the distance stays 0, which leads to the branch that hides the
        // button.
        float d = 0.0f;
        if (main_game_player && main_game_car)
            d = glm::distance(main_game_player->transform().position(), main_game_car->transform().position());
        // The distance is live, but the height is the last recorded one, refreshed by
        // Check_player_position() or player_teleported().
        if (d > 80.0f && player_position.y > kStreetAbove) {
            if (!visible_button_teleport) show(button_find_teleport_car, true);
            // The stored flag limits the hint to one showing; lost_car_hint_owed_ allows another
            // when player_teleported() cut it short.
            if (!is_set(prefs(), keys::lostMyCarPrompt_save) || lost_car_hint_owed_) {
                UIGame_promt::prompt_active = true;
                UIGame_promt::prompt_stopactive = true;
                UIGame_promt::prompt_nomber = UIGame_promt::kLostMyCar;
                set_flag(prefs(), keys::lostMyCarPrompt_save);
                lost_car_hint_owed_ = false;
            }
        } else {
            show(button_find_teleport_car, false);
        }
    }
}

// Moves the car to a random teleport point near the camera, then starts the minimap flash, the
// button's pause and a delayed horn.
void Game_controller::ButtonTeleportMainCar() {
    near_teleport_points.clear();
    if (main_camera) {
        const glm::vec3 camera = main_camera->transform().position();
        for (const Handle<GameObject>& point : teleport_points) {
            if (!point) continue;
            const float d = glm::distance(camera, point->transform().position());
            // Measured from the camera, not the player, and both limits are excluded: a point at
            // 25 m qualifies, one at exactly 10 m does not.
            if (d < 40.0f && d > 10.0f) near_teleport_points.push_back(point);
        }
    }
    // No point in range: the car stays, no flash, no horn.
    if (near_teleport_points.empty()) return;
    // The index is used unchecked, so range() has to leave out its upper bound: with three points,
    // pick must be 0, 1 or 2.
    const int pick = random().range(0, static_cast<int>(near_teleport_points.size()));
    const Handle<GameObject> chosen = near_teleport_points[static_cast<std::size_t>(pick)];
    if (main_game_car) {
        main_game_car->transform().set_position(chosen->transform().position());
        main_game_car->transform().set_euler_angles(local_euler(*chosen));
    }
    near_teleport_points.clear();
    // Both flags start timers in update(): five seconds for the flash, ten for holding back the
    // button.
    visible_animation_backflash_car = true;
    visible_button_teleport = true;
    start_routine(DelayHorn());
}

// Call this after the player has been moved, because it samples the live position. Within 6 m of
// the car the sample is refused and the earlier height decides.
void Game_controller::player_teleported() {
    sample_player_place();
    if (player_position.y > kStreetAbove) return;
    show(button_find_teleport_car, false);
    // The hint about the button is for the street, where the button is.
    if (UIGame_promt::prompt_nomber != UIGame_promt::kLostMyCar) return;
    if (!prompt_panel_) prompt_panel_ = scene().find_component<UIGame_promt>();
    // The hint may still be waiting as a request or already be taken by the panel, so both states
    // are checked.
    const bool up = UIGame_promt::prompt_active || (prompt_panel_ && prompt_panel_->prompt_visible);
    if (!up) return;
    UIGame_promt::prompt_active = false;
    UIGame_promt::prompt_stopactive = true;
    // The stored flag already marks this hint as given; without this note it would not be raised
    // again back on the street.
    lost_car_hint_owed_ = true;
}

Routine Game_controller::DelayHorn() {
    co_await wait(1.0);
    if (horn) horn->play();
}

void Game_controller::HornOn() {
    if (horn_2) horn_2->play();
}

void Game_controller::HornOff() {
    if (horn_2) horn_2->stop();
}

// Turns a recorded place into one fit to return to. With a limit of 15, a height of 12 becomes
// kSafeHeight over the same x and z; if those lie outside the city, the safe place is used
// instead.
glm::vec3 Game_controller::good_place(glm::vec3 recorded, float fall_below, glm::vec3 safe) {
    if (!finite(recorded)) return safe;
    if (recorded.y < fall_below) recorded.y = kSafeHeight;
    return outside_city(recorded) ? safe : recorded;
}

void Game_controller::put_back_player() {
    const float heading = std::isfinite(player_rotation.y) ? player_rotation.y : 0.0f;
    // The limits here and in put_back_car(), -10 and 15, are the ones Check_player_position()
    // uses; change them together.
    set_player_down(good_place(player_position, -10.0f, kPlayerSafePlace), heading);
}

void Game_controller::put_back_car() {
    const float heading = std::isfinite(maincar_rotation.y) ? maincar_rotation.y : 0.0f;
    set_car_down(good_place(maincar_position, 15.0f, kCarSafePlace), heading);
}

// Moves the object but leaves player_position alone; a later sample picks up the new place.
void Game_controller::set_player_down(glm::vec3 place, float heading) {
    if (!main_game_player) return;
    GameObject& p = *main_game_player;
    // The motor forgets the speed it fell or blew up with.
    if (auto* motor = p.get_component<CharacterMotor>()) motor->teleport(place, heading);
    // Written whether or not there is a motor, so a player without a CharacterMotor is moved as
    // well.
    p.transform().set_local_position(place);
    p.transform().set_local_euler_angles({0.0f, heading, 0.0f});
}

void Game_controller::set_car_down(glm::vec3 place, float heading) {
    if (!main_game_car) return;
    GameObject& car = *main_game_car;
    car.transform().set_local_position(place);
    car.transform().set_local_euler_angles({0.0f, heading, 0.0f});
    if (auto* body = car.get_component<Rigidbody>()) {
        // Leftover speed would carry the car away from its new place, and a speed that is not
        // finite would spoil the position again.
        body->set_velocity(glm::vec3(0.0f));
        body->set_angular_velocity(glm::vec3(0.0f));
    }
}

// Returns true only when the recorded place was refreshed; on false it keeps its earlier values.
// The car is required too, since the distance to it decides.
bool Game_controller::sample_player_place() {
    if (!main_game_player || !main_game_car) return false;
    const Transform& player = main_game_player->transform();
    // What blew up is not taken: the last good place stays, to be saved and gone back to.
    if (!finite(player)) return false;
    // Close to the car (or in it) nothing is recorded: the last place on foot stays.
    if (glm::distance(player.position(), main_game_car->transform().position()) <= 6.0f) return false;
    // Local coordinates are recorded because restore() and set_player_down() write local ones
    // back.
    player_position = player.local_position();
    player_rotation = local_euler(*main_game_player);
    return true;
}

void Game_controller::sample_car_place() {
    if (!main_game_car || !finite(main_game_car->transform())) return;
    maincar_position = main_game_car->transform().local_position();
    maincar_rotation = local_euler(*main_game_car);
}

void Game_controller::on_application_quit() {
    PrefStore& store = prefs();
    write(store, keys::moneys_save, Garage_controller::moneys);
    write(store, keys::goldparts_save, Garage_controller::gold_parts);
    // Where things are now, not where the last periodic save found them: a
    // quit between two saves would otherwise lose up to 2.5 s of walking.
    sample_player_place();
    // Both samples precede the saves. If one is refused, the earlier recorded place is written;
    // player_incar keeps the value from the last periodic pass.
    sample_car_place();
    save_player_place();
    save_car_place();
}

// Writes the recorded fields, not the live transform, so sample first when the present place is
// wanted.
void Game_controller::save_player_place() {
    PrefStore& store = prefs();
    write(store, keys::player_posX, player_position.x);
    write(store, keys::player_posY, player_position.y);
    write(store, keys::player_posZ, player_position.z);
    write(store, keys::player_rotY, player_rotation.y);
}

void Game_controller::save_car_place() {
    PrefStore& store = prefs();
    write(store, keys::maincar_posX, maincar_position.x);
    write(store, keys::maincar_posY, maincar_position.y);
    write(store, keys::maincar_posZ, maincar_position.z);
    // Of the rotation only the heading is kept; restore() sets the other two angles to 0, so a
    // tilted car comes back level.
    write(store, keys::maincar_rotY, maincar_rotation.y);
}

}  // namespace talmesa
