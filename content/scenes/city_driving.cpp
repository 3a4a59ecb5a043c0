#include "content/scenes/city_driving.hpp"

#include <utility>

#include "content/cars/driving_hud.hpp"
#include "content/hud/city_hud.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/pedal.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/touch_stick.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/control/GameControl.hpp"
#include "game/world/Game_controller.hpp"
#include "kits/vehicle/vehicle_entry.hpp"

namespace talmesa {

namespace {
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// A pedal's own picture, white over its colour, square in its middle.
void add_pedal_icon(Scene& scene, Pedal& pedal, IconKind kind, float inset = 22.0f) {
    UiImage& picture = make_image(scene, "icon", pedal.game_object(), glm::vec4(1.0f));
    picture.set_sprite(icon(kind, 128));
    picture.raycast_target = false;
    picture.preserve_aspect = true;
    rect(picture.game_object()).stretch({0, 0}, {1, 1}, {inset, inset}, {inset, inset});
}

// Where the pedals stand, from the bottom right corner (reference pixels).
// A 16:9 or wider screen has them in a row under the right thumb, clear of
// the corner a notch may cover. On a squarer screen (16:10, 3:2, 4:3) that
// row would reach in over the car, in the middle of the screen: the pedals
// close up to the edge, and the hand brake goes up over the gas pedal.
struct PedalPlaces {
    glm::vec2 gas, brake, hand_brake, boost;
};
constexpr PedalPlaces kPedalsInARow{{-190, 60}, {-400, 60}, {-620, 60}, {-400, 320}};
constexpr PedalPlaces kPedalsClosedUp{{-60, 60}, {-270, 60}, {-80, 370}, {-270, 320}};
// Reference pixels across the screen (the HUD matches its height, 1080) below
// which the pedals close up.
constexpr float kPedalRowMinWidth = 1800.0f;

// Feeds the hub from the on-screen driving controls, and shows the right set
// of controls: walking on foot, driving in the car (by touch only; keys
// drive without them). The first real touch switches the hub to touch mode.
// Places the pedals for the screen's shape as it changes.
class DrivingControlsView : public Component {
public:
    Handle<GameControl> hub;
    Handle<GameObject> car_camera;
    Handle<GameObject> driving_group;
    std::vector<Handle<GameObject>> walking_controls;
    Handle<Pedal> gas, brake, hand_brake, boost;
    Handle<TouchStick> steering;
    Handle<Game_controller> world;

    void late_update() override {
        const glm::ivec2 screen = input().screen_size();
        if (screen.x <= 0 || screen.y <= 0) return;
        const bool row = 1080.0f * static_cast<float>(screen.x) / static_cast<float>(screen.y) >= kPedalRowMinWidth;
        if (placed_ && row == in_a_row_) return;
        placed_ = true;
        in_a_row_ = row;
        const PedalPlaces& at = row ? kPedalsInARow : kPedalsClosedUp;
        for (auto [pedal, offset] : {std::pair{gas.get(), at.gas}, std::pair{brake.get(), at.brake},
                                     std::pair{hand_brake.get(), at.hand_brake}, std::pair{boost.get(), at.boost}})
            if (pedal) pedal->game_object().get_component<RectTransform>()->anchored_position = offset;
    }

    void update() override {
        if (!hub) return;
        for (const Pointer& p : input().pointers())
            if (p.id != Pointer::kMouse) hub->controlMode = 2;
        const bool driving = car_camera && car_camera->active();
        // The keyboard's and the gamepad's own buttons for what the touch
        // screen has: C or V (X) for the next car view, H (the right
        // shoulder) held for the horn.
        const Input& keys = input();
        if (driving && (keys.key_down(Key::c) || keys.key_down(Key::v) || keys.pad_button_down(PadButton::x)))
            hub->CameraSwitch();
        if (world) {
            const bool horn = keys.key(Key::h) || keys.pad_button(PadButton::right_shoulder);
            if (driving && horn && !horn_held_) world->HornOn();
            if ((!horn && horn_held_) || (horn_held_ && !driving)) world->HornOff();
            horn_held_ = driving && horn;
        }
        const bool touch = hub->controlMode == 2;
        if (driving_group) driving_group->set_active(driving && touch);
        for (auto& w : walking_controls)
            if (w) w->set_active(!driving);
        if (!driving || !touch) return;
        hub->VehicleAccelForward(gas && gas->held() ? 1.0f : 0.0f);
        hub->VehicleAccelBack(brake && brake->held() ? 1.0f : 0.0f);
        hub->VehicleSteer(steering ? steering->value().x : 0.0f);
        hub->VehicleHandBrake(hand_brake && hand_brake->held());
        hub->VehicleShift(boost && boost->held());
    }

private:
    bool horn_held_ = false;
    bool placed_ = false;
    bool in_a_row_ = true;
};

}  // namespace

DrivingControls add_city_driving(Scene& scene, CityHud& hud, GameControl& hub, Game_controller& world, GameObject& car,
                                 GameObject& car_camera, GameObject& walking_camera, GameObject& man,
                                 GameObject& woman) {
    DrivingControls out;
    // The entry goes on both figures; only the chosen one stays in the city.
    for (GameObject* character : {&man, &woman}) {
        VehicleEntry& entry = character->add_component<VehicleEntry>();
        entry.walking_camera = &walking_camera;
        entry.own_car = &car;
        entry.car_camera = &car_camera;
        AudioSource& sea = character->add_component<AudioSource>();
        sea.set_clip(game_sounds().get(sound::sea_waves_loop));
        sea.set_loop(true);
        sea.set_spatial(false);
        entry.sea_sound = &sea;
    }

    GameObject& layer = *hud.layer;
    GameObject& group = make_rect(scene, "DrivingControls", layer).game_object();
    rect(group).stretch();
    out.group = &group;

    // Under the left thumb the steering, under the right the pedals.
    TouchStick& steering = make_touch_stick(scene, "steering", group);
    rect(steering.game_object()).place(anchors::bottom_left, {130, 80}, {340, 340});
    Pedal& brake = make_pedal(scene, "pedal_brake", group, "");
    rect(brake.game_object()).place(anchors::bottom_right, kPedalsInARow.brake, {180, 230});
    add_pedal_icon(scene, brake, IconKind::brake_pedal);
    Pedal& gas = make_pedal(scene, "pedal_gas", group, "", ui_colors::accent);
    rect(gas.game_object()).place(anchors::bottom_right, kPedalsInARow.gas, {190, 290});
    add_pedal_icon(scene, gas, IconKind::gas_pedal);
    Pedal& hand_brake = make_pedal(scene, "pedal_handbrake", group, "");
    rect(hand_brake.game_object()).place(anchors::bottom_right, kPedalsInARow.hand_brake, {150, 150});
    add_pedal_icon(scene, hand_brake, IconKind::hand_brake);
    Pedal& boost = make_pedal(scene, "pedal_shift", group, "");
    rect(boost.game_object()).place(anchors::bottom_right, kPedalsInARow.boost, {180, 120});
    add_pedal_icon(scene, boost, IconKind::boost, 10.0f);

    // Above them: camera views, get out, horn.
    Button& camera_button = make_icon_button(scene, group, "button_camera", IconKind::arrow, anchors::right, {-190, 120}, 130);
    Button& horn = make_icon_button(scene, group, "button_horn", IconKind::horn, anchors::right, {-340, 120}, 130);
    Button& get_out =
        make_icon_button(scene, layer, "button_get_out", IconKind::car, anchors::right, {-190, 280}, 130, ui_colors::accent);
    get_out.game_object().set_active(false);
    out.get_out_button = &get_out.game_object();
    out.horn_button = &horn.game_object();
    out.camera_button = &camera_button.game_object();

    Handle<GameControl> h(&hub);
    camera_button.on_click.add([h] {
        if (h) h->CameraSwitch();
    });
    get_out.on_click.add([h] {
        if (h) h->GetOutVehicle();
    });
    Handle<Game_controller> w(&world);
    horn.on_press.add([w] {
        if (w) w->HornOn();
    });
    horn.on_release.add([w] {
        if (w) w->HornOff();
    });

    make_driving_display(scene, layer, car, car_camera, &get_out.game_object());

    DrivingControlsView& view = layer.add_component<DrivingControlsView>();
    view.hub = h;
    view.world = w;
    view.car_camera = &car_camera;
    view.driving_group = &group;
    view.gas = &gas;
    view.brake = &brake;
    view.hand_brake = &hand_brake;
    view.boost = &boost;
    view.steering = &steering;
    if (hud.walk.stick) view.walking_controls.emplace_back(&hud.walk.stick->game_object());
    if (hud.walk.jump) view.walking_controls.emplace_back(&hud.walk.jump->game_object());
    if (hud.walk.crouch) view.walking_controls.emplace_back(&hud.walk.crouch->game_object());
    group.set_active(false);
    return out;
}

}  // namespace talmesa
