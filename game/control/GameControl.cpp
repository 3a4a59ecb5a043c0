/*
 * Keeps the driving flag behind a shared lock, and opens and closes five parts of the car through
 * one on-screen button. Presses only set flags and timers; update does the work each frame. It
 * ticks the lock, lets button_and_triggers set the button from opencar_trigger_control, then runs
 * closing_all and single_swing. Two slow routines measure the distance from camera to car: one
 * enables the button near the car, the other asks for everything to close when the camera is far
 * off.
 */
#include "game/control/GameControl.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/control/Car_noexit_collider_controll.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/game_language.hpp"
#include "kits/vehicle/car_follow_camera.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool shown) {
    if (o) o->set_active(shown);
}
void say(const Handle<UiText>& t, const char* text) {
    if (t) t->set_text(text);
}
}  // namespace

// A trigger number is a row's index plus one, so the order of the rows must match the numbers 1 to
// 5. Number 3, for instance, picks kParts[2], the front right door, which turns between (-90, 0,
// 0) closed and (-90, -70, 0) open, in degrees.
const std::array<GameControl::PartInfo, 5> GameControl::kParts{{
    {&GameControl::car_baggage, &GameControl::open_baggage_trigger, &GameControl::baggageOpen, {0, 0, 0}, {70, 0, 0},
     "car.part.boot"},
    {&GameControl::car_bonnet, &GameControl::open_bonnet_trigger, &GameControl::bonnetOpen, {0, 0, 0}, {-50, 0, 0},
     "car.part.bonnet"},
    {&GameControl::car_FR_door, &GameControl::open_FR_door_trigger, &GameControl::FRDoorOpen, {-90, 0, 0},
     {-90, -70, 0}, "car.part.door"},
    {&GameControl::car_BR_door, &GameControl::open_BR_door_trigger, &GameControl::BRDoorOpen, {-90, 0, 0},
     {-90, -70, 0}, "car.part.door"},
    {&GameControl::car_BL_door, &GameControl::open_BL_door_trigger, &GameControl::BLDoorOpen, {-90, 0, 0},
     {-90, 70, 0}, "car.part.door"},
}};

void GameControl::awake() { manager = this; }

void GameControl::on_destroy() {
    // Cleared only while it still points here, so a hub that has since registered itself in awake
    // keeps its place when an older one goes.
    if (manager.get() == this) manager.reset();
}

void GameControl::start() {
    // The kit's car-follow camera, shown or not (it is hidden while on foot).
    if (!carFollowCamera) {
        const auto cameras = scene().find_components<CarFollowCamera>(true);
        if (!cameras.empty()) carFollowCamera = cameras.front();
    }
    opencar_trigger_control = 0;
    // The get-in button may come up before the view has been found near the car.
    label_get_in();
    // Both routines wait before they first measure, so active_open_elements keeps its initial
    // false, and the button stays hidden, for the first 2.5 seconds.
    start_routine(Check_camera_and_car_distance());
    start_routine(Check_camera_and_car_distance2());
}

float GameControl::language() const {
    if (!garage_controller) return 0.0f;
    const auto* g = garage_controller->get_component<Garage_controller>();
    return g ? g->language_nomber : 0.0f;
}

float GameControl::camera_to_car() const {
    // A missing camera or car counts as very far: the button stays off, and the 70-unit test for
    // closing the parts passes.
    if (!main_game_camera || !main_game_car) return 1e9f;
    return glm::distance(main_game_camera->transform().position(), main_game_car->transform().position());
}

Routine GameControl::Check_camera_and_car_distance() {
    while (true) {
        co_await wait(2.5);
        active_open_elements = camera_to_car() <= 15.0f;
    }
}

Routine GameControl::Check_camera_and_car_distance2() {
    while (true) {
        co_await wait(8.0);
        // Parts left open close by themselves once the player has walked away.
        if (camera_to_car() > 70.0f) {
            // Asked for again at each check while the camera stays far, whether or not a part is
            // open; closing_all turns only the parts flagged open.
            close_all_elements = true;
            close_all_elements_timer = 2.0f;
        }
    }
}

void GameControl::GetInVehicle() {
    // Getting in and out share this timer, so either one blocks both until it reads exactly 0.
    if (drivingTimer != 0.0f) return;
    driving = true;
    drivingTimer = 3.0f;
    Car_noexit_collider_controll::outcat_possible = true;
    close_all_elements = true;
    close_all_elements_timer = 3.0f;
    UIGame_promt::prompt_stopactive = true;
}

void GameControl::GetOutVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = false;
    drivingTimer = 3.0f;
    Car_noexit_collider_controll::outcat_possible = true;
}

void GameControl::CameraSwitch() {
    if (!carFollowCamera) return;
    int index = carFollowCamera->view_index() + 1;
    // View 0 comes before the extra ones, so the highest index equals their count: with 2 extra
    // views the presses go 0, 1, 2, 0.
    if (index > carFollowCamera->extra_view_count()) index = 0;
    carFollowCamera->set_view_index(index);
}

void GameControl::Open_Car_Elements() {
    open_element = true;
    open_element_timer = 2.0f;
    // openclose was set by button_and_triggers along with the caption, so the sound matches the
    // word on the button: true means the coming swing opens the part.
    const Handle<AudioSource>& sound = openclose ? openDoor : closeDoor;
    if (sound) sound->play();
}

void GameControl::update() {
    // The order of the steps matters: closing_all and single_swing come after button_and_triggers
    // so that their hiding of the button wins for the frame.
    driving_lock_.tick(drivingTimer, clock().delta_ns());
    button_and_triggers();
    closing_all();
    single_swing();
}

void GameControl::label_get_in() {
    use_language(engine(), language());
    const std::string_view label = TextCatalogue::of(engine()).text("car.drive");
    if (button_incar_text && button_incar_text->text != label) button_incar_text->set_text(std::string(label));
}

void GameControl::button_and_triggers() {
    // Only the button is hidden here; the triggers stay as the last frame near the car left them.
    if (!active_open_elements || driving) {
        show(button_open_carElements, false);
        return;
    }
    label_get_in();
    const TextCatalogue& texts = TextCatalogue::of(engine());
    const int n = opencar_trigger_control;
    if (n == 6) {
        show(button_open_carElements, false);
        for (const PartInfo& p : kParts) show(this->*p.trigger, false);
    } else if (n == 0) {
        show(button_open_carElements, false);
        for (const PartInfo& p : kParts) show(this->*p.trigger, true);
        say(openbut_text, "");
    } else if (n >= 1 && n <= 5 && !open_element) {
        show(button_open_carElements, true);
        const PartInfo& part = kParts[static_cast<std::size_t>(n - 1)];
        // The other triggers go off while one is in use, so a single part is on offer at a time.
        // This branch is skipped during a swing, which keeps the caption and openclose steady
        // until the part's flag has flipped.
        for (const PartInfo& p : kParts) show(this->*p.trigger, &p == &part);
        openclose = !(this->*part.open);
        // Written into a kept buffer and set only when it changed: this runs every frame beside the car.
        texts.format_to(label_buffer_, openclose ? "car.part.open" : "car.part.close", {{"part", texts.text(part.label)}});
        if (openbut_text && openbut_text->text != label_buffer_) openbut_text->set_text(label_buffer_);
    }
}

void GameControl::closing_all() {
    if (!close_all_elements) return;
    show(button_open_carElements, false);
    closing_all_.tick(close_all_elements_timer, clock().delta_ns());
    // The open flags stay set until the timer runs out, so each open part gets a turn every frame.
    // A 70-degree door needs 70 / 80, about 0.9 seconds, which fits both the 2 and the 3 seconds
    // the timer is started with.
    for (const PartInfo& p : kParts)
        if (this->*p.open) turn_part(p, p.closed, kCloseAllSpeed);
    if (close_all_elements_timer <= 0.0f) {
        // The button comes back by the first step's rule from the next frame:
        // shown here, it flashed up empty for a frame in the car just got
        // into, or far from the car walked away from.
        close_all_elements = false;
        for (const PartInfo& p : kParts) this->*p.open = false;
    }
}

void GameControl::single_swing() {
    if (!open_element) return;
    show(button_open_carElements, false);
    swinging_.tick(open_element_timer, clock().delta_ns());
    const int n = opencar_trigger_control;
    if (n >= 1 && n <= 5) {
        // Remembered because the trigger number may have changed to 0 or 6 by the time the swing
        // ends, and the flag to flip is that of the last part turned.
        current_trigger = n;
        const PartInfo& p = kParts[static_cast<std::size_t>(n - 1)];
        // The flag flips only once the timer is out, so the direction holds for the whole swing.
        // Opening a door by 70 degrees takes 0.7 seconds at 100 a second and closing it 0.28 at
        // 250, both within the 2 seconds given.
        if (this->*p.open)
            turn_part(p, p.closed, kCloseSpeed);
        else
            turn_part(p, p.opened, kOpenSpeed);
    }
    if (open_element_timer <= 0.0f) {
        show(button_open_carElements, true);
        if (current_trigger >= 1 && current_trigger <= 5) {
            bool& flag = this->*kParts[static_cast<std::size_t>(current_trigger - 1)].open;
            flag = !flag;
        }
        open_element = false;
    }
}

void GameControl::turn_part(const PartInfo& info, glm::vec3 target_degrees, float speed) {
    const Handle<GameObject>& part = this->*info.part;
    if (!part) return;
    Transform& t = part->transform();
    // The step is speed times frame time, so a swing takes as long at any frame rate: 100 degrees
    // a second over a 0.02-second frame allows 2 degrees.
    t.set_local_rotation(
        rotate_towards(t.local_rotation(), quat_from_euler_degrees(target_degrees), speed * clock().delta_time()));
}

}  // namespace talmesa
