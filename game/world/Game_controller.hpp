#pragma once
// The city's world controller: puts the chosen character, the player and the
// car back where they were saved, saves money and positions on a rhythm and
// on quitting, repairs a player or car that fell or left the city, and brings
// the car to a player who walked far from it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class CarFollowCamera;
class UIGame_promt;

class AudioSource;

class Game_controller : public Component {
public:
    // --- set when the scene is built ---
    Handle<GameObject> main_camera;
    Handle<GameObject> main_game_car;
    Handle<GameObject> main_game_player;
    Handle<GameObject> main_character_man;
    Handle<GameObject> main_character_woman;
    Handle<GameObject> minimap_car_icon;
    Handle<GameObject> minimap_car_backflash;
    std::vector<Handle<GameObject>> teleport_points;
    std::vector<Handle<GameObject>> near_teleport_points;
    Handle<GameObject> button_find_teleport_car;
    Handle<AudioSource> horn;
    Handle<AudioSource> horn_2;

    // --- its own ---
    glm::vec3 player_position{0.0f};
    glm::vec3 player_rotation{0.0f};
    glm::vec3 maincar_position{0.0f};
    glm::vec3 maincar_rotation{0.0f};
    glm::vec3 main_camera_rotation{0.0f};
    bool visible_button_teleport = false;
    float visible_button_telep_timer = 0.0f;
    bool visible_animation_backflash_car = false;
    float visible_animation_backflash_car_timer = 0.0f;
    Handle<GameObject> point_player_spawn_near_car;
    Handle<GameObject> temp_drop_object;

    // City bounds, and where a lost player or car is put back.
    static constexpr float kMinX = 695.0f, kMaxX = 1500.0f, kMinZ = 550.0f, kMaxZ = 1360.0f;
    static constexpr glm::vec3 kPlayerSafePlace{986.7f, 21.0f, 1097.4f};
    static constexpr glm::vec3 kCarSafePlace{992.9f, 21.0f, 1130.6f};
    static constexpr float kCarSafeHeading = 90.0f;  // along the kerb there, as at a first start
    static constexpr float kSafeHeight = 21.0f;
    // The car is offered to a player recorded above this: on the streets,
    // not in the rooms under them (the shop, the café) nor fallen through.
    static constexpr float kStreetAbove = 15.0f;

    void awake() override;
    void update() override;
    void on_application_quit() override;

    // Bound to the on-screen buttons.
    void ButtonTeleportMainCar();
    void HornOn();
    void HornOff();

    // A doorway has just put the player into an interior or back out onto
    // the street. Where the player is now is recorded at once, so the car
    // button goes by that and not by the last position check (up to 2.5 s
    // old): inside, the button goes at once and the far-car hint, if it is
    // up or about to be, is taken down, to come again on the street.
    void player_teleported();

private:
    Routine Save_money_diamond();
    Routine Check_player_position();
    Routine Check_player_and_car_distance();
    Routine DelayHorn();

    void restore();
    void choose_character();
    bool car_follow_camera_enabled();
    // The car cameras, found once (hidden ones too: the search goes through
    // every component of the city, people included) and looked for again only
    // when none of them is left, at most once a second.
    std::vector<Handle<CarFollowCamera>> follow_cameras_;
    double follow_cameras_found_at_ = -1e9;
    // The recorded places, as they were read (not as corrected).
    void save_player_place();
    void save_car_place();
    // Takes where the player (on foot, away from the car) and the car are now;
    // false when the player is too near the car to be taken.
    bool sample_player_place();
    void sample_car_place();
    static bool outside_city(glm::vec3 p);
    // Where something that blew up (a position that is no number) goes: its
    // last recorded place, repaired as a fall or a trip out of the city
    // would be; the first-start place when nothing good was ever recorded.
    static glm::vec3 good_place(glm::vec3 recorded, float fall_below, glm::vec3 safe);
    void put_back_player();
    void put_back_car();
    // Moves the player or the car and stops it there: whatever speed it had
    // (a fall, a drive off the edge) is not carried to the new place.
    void set_player_down(glm::vec3 place, float heading);
    void set_car_down(glm::vec3 place, float heading);
    // The far-car hint was taken down before it had its say; the next far check on the street shows it again.
    bool lost_car_hint_owed_ = false;
    Handle<UIGame_promt> prompt_panel_;
    Countdown button_lock_, backflash_;
};

}  // namespace talmesa
