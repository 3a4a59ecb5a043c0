#pragma once
// The car's looks: wheels, paint, window tint, suspension height and spoiler.
// It reads the choices back when the city is created and puts them on the
// player's car and on the display car in the garage, keeps the tuning screen
// (ticks, locks, prices, captions) in line with them, and sells the parts.
// It lives on the garage controller's object, plays through its sound source,
// and the two refresh each other.
//
// Families of scene objects are arrays indexed by option number minus one;
// an entry an option never has (a lock on wheel set 1, a price on the free
// choices) stays empty and is skipped.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

struct Material;
class UiImage;
class UiText;
class Garage_controller;
class DisplayCarStand;

class Upgrade_tuning : public Component {
public:
    static constexpr int kWheelSets = 5;
    static constexpr int kPaints = 4;          // and the random paint, number 5
    static constexpr int kRandomPaint = 5;
    static constexpr int kTints = 3;
    static constexpr int kSuspensions = 3;     // 1 neutral, 2 down, 3 up
    static constexpr int kSpoilerChoices = 4;  // 1 none, 2..4 spoilers 1..3
    static constexpr int kSpoilers = 3;

    // Window tint alpha by choice, and the suspension by choice: the display
    // body's local position and the physics wheels' travel.
    static constexpr std::array<float, kTints> kTintAlpha{0.15f, 0.62f, 0.9f};
    static constexpr std::array<glm::vec3, kSuspensions> kDisplayBodyPosition{
        glm::vec3(0.0f, 1.004f, -0.15f), glm::vec3(0.0f, 0.825f, -0.15f), glm::vec3(0.0f, 1.1f, -0.15f)};
    static constexpr std::array<float, kSuspensions> kSuspensionTravel{0.23f, 0.1f, 0.55f};
    static constexpr float kDapHeight = 0.2f;

    // The tuning screen's pages, in tab order.
    enum class Page { wheels, colors, tinted, suspens, spoiler };
    static constexpr int kPages = 5;

    // --- set when the scene is built ---
    Handle<GameObject> main_game_car;
    Handle<GameObject> garage_car;
    Handle<GameObject> garage_car_body;
    // Where the display car stands in its parent before any lift.
    glm::vec3 garage_car_start_position{-6.35f, -1.5f, 0.3f};

    // --- found on the player's car ---
    Handle<GameObject> game_car_wheel_FR_collider, game_car_wheel_FL_collider, game_car_wheel_BR_collider,
        game_car_wheel_BL_collider;

    // --- set when the scene is built: shared by both cars' panels and windows ---
    std::shared_ptr<Material> car_body;
    std::shared_ptr<Material> car_glass;

    // --- the choices; stored at once by every change ---
    std::int32_t my_wheels = 1;
    std::int32_t my_color_value() const { return my_color; }
    std::int32_t my_suspension = 1;
    std::int32_t my_tinted = 1;
    std::int32_t my_spoiler = 1;

    // --- set when the scene is built: the screen ---
    Handle<GameObject> Panel_wheelpanels, Panel_colorpanels, Panel_tintedpanels, Panel_suspenspanels,
        Panel_spoilerpanels;
    std::string select_text_eng;
    std::string select_text_rus;
    std::string select_text_multilang;  // its own: the one for the language
    // "demount" in English, "убрать" in Russian: the no-spoiler caption.
    std::string nospoiler_text_eng;
    std::string nospoiler_text_rus;
    Handle<UiImage> icon_wheel_select, icon_color_select, icon_tinted_select, icon_suspens_select,
        icon_spoiler_select;
    Handle<UiText> text_change_wheels, text_change_color, text_change_tinted, text_change_suspens, text_change_spoiler;

    // Wheels: on the player's car by set, then corner FL, FR, BL, BR.
    std::array<std::array<Handle<GameObject>, 4>, kWheelSets> game_wheel;
    std::array<Handle<GameObject>, kWheelSets> garage_group_wheels;
    std::array<Handle<GameObject>, kWheelSets> Image_ok_corner_wheel;
    std::array<Handle<GameObject>, kWheelSets> Image_block_corner_wheel;  // sets 3..5
    std::array<Handle<GameObject>, kWheelSets> Button_select_wheel;
    std::array<Handle<GameObject>, kWheelSets> panel_cost_in_wheel;       // sets 2..5
    std::array<Handle<UiText>, kWheelSets> text_cost_moneys_wheel;        // sets 2..5
    std::array<Handle<UiText>, kWheelSets> text_wheel_select;
    std::array<std::int32_t, kWheelSets> cost_wheel{0, 600, 900, 1200, 1600};  // sets 2..5
    bool unlock_wheel3 = true, unlock_wheel4 = true, unlock_wheel5 = true;
    bool wheel2_purchased = false, wheel3_purchased = false, wheel4_purchased = false, wheel5_purchased = false;

    // Paint.
    std::array<Handle<GameObject>, kPaints> Image_ok_corner_color;
    std::array<Handle<GameObject>, kPaints> Button_select_color;
    Handle<GameObject> Button_select_colorrandom;
    std::array<Handle<UiText>, kPaints> text_cost_moneys_color;
    Handle<UiText> text_cost_moneys_colorrandom;
    std::int32_t cost_all_colors = 300;
    std::array<glm::vec4, kPaints> car_color{glm::vec4(0.80f, 0.12f, 0.08f, 1.0f), glm::vec4(0.06f, 0.22f, 0.62f, 1.0f),
                                             glm::vec4(0.86f, 0.86f, 0.84f, 1.0f), glm::vec4(0.05f, 0.05f, 0.06f, 1.0f)};
    float random_color_r = 0.0f, random_color_g = 0.0f, random_color_b = 0.0f;  // whole numbers 0..99

    // Window tint: tinted0, tinted50, tinted90.
    std::array<Handle<GameObject>, kTints> Image_ok_corner_tinted;
    std::array<Handle<GameObject>, kTints> Button_select_tinted;
    std::array<Handle<UiText>, kTints> text_cost_moneys_tinted;
    std::int32_t cost_all_tinted = 150;

    // Suspension: neutral, down, up.
    std::array<Handle<GameObject>, kSuspensions> Image_ok_corner_suspens;
    std::array<Handle<GameObject>, kSuspensions> Button_select_suspens;
    std::array<Handle<UiText>, kSuspensions> text_cost_moneys_suspens;
    std::int32_t cost_all_suspens = 250;

    // Spoilers: the models by spoiler 1..3; the screen by choice (none first).
    std::array<Handle<GameObject>, kSpoilers> game_car_spoiler;
    std::array<Handle<GameObject>, kSpoilers> garage_car_spoiler;
    std::array<Handle<GameObject>, kSpoilerChoices> Image_ok_corner_spoiler;
    std::array<Handle<GameObject>, kSpoilerChoices> Image_block_corner_spoiler;  // spoilers 2 and 3
    std::array<Handle<GameObject>, kSpoilerChoices> Button_select_spoiler;
    std::array<Handle<GameObject>, kSpoilerChoices> panel_cost_in_spoiler;       // spoilers 1..3
    std::array<Handle<UiText>, kSpoilerChoices> text_cost_moneys_spoiler;        // spoilers 1..3
    std::array<Handle<UiText>, kSpoilerChoices> text_spoiler_select;             // [0]: text_nospoiler_select
    std::array<std::int32_t, kSpoilerChoices> cost_spoiler{0, 500, 800, 1100};    // spoilers 1..3
    bool unlock_spoiler2 = true, unlock_spoiler3 = true;
    bool spoiler1_purchased = false, spoiler2_purchased = false, spoiler3_purchased = false;

    ClipPtr click_sound, purchased_sound, install_sound, painting_sound;

    // Where the display car turns to for each page, so the part faces the camera.
    Handle<DisplayCarStand> garage_car_stand;

    // The captions under the lock badges (where to find the part), by language.
    std::array<Handle<UiText>, 5> text_locked_hints;
    std::string locked_text_eng, locked_text_rus;

    // --- engine hooks ---
    void awake() override;
    void start() override;

    // --- the refresh and the apply operations ---
    void InsertAllParametrs();
    void SearchWheelsCollidersOnScene();
    void AssignColor();
    void AssignTinted();
    void AssignSuspension();
    void AssignSpoiler();
    void DapCar();

    // --- bound to the tuning screen's buttons ---
    void button_select_menu_changewheels();
    void button_select_menu_changecolors();
    void button_select_menu_changetinted();
    void button_select_menu_changesuspens();
    void button_select_menu_changespoiler();
    void button_select_wheel_01();
    void button_select_wheel_02();
    void button_select_wheel_03();
    void button_select_wheel_04();
    void button_select_wheel_05();
    void button_select_color(int nomber_color);
    void button_select_tinted(int nomber_tinted);
    void button_select_suspension(int nomber_suspens);
    void button_select_no_spoiler();
    void button_select_spoiler_1();
    void button_select_spoiler_2();
    void button_select_spoiler_3();

    // The lock and bought flags by option (wheel set 1..5, spoiler choice 1..4);
    // options that are never locked or always owned read false and true.
    bool wheel_locked(int set) const;
    bool wheel_owned(int set) const;
    bool spoiler_locked(int choice) const;
    bool spoiler_owned(int choice) const;
    // The physics wheels found on the player's car, front right, front left, back right, back left.
    std::array<Handle<GameObject>, 4> wheel_colliders() const {
        return {game_car_wheel_FR_collider, game_car_wheel_FL_collider, game_car_wheel_BR_collider,
                game_car_wheel_BL_collider};
    }

private:
    Garage_controller* garage();
    void play(const ClipPtr& clip);
    void open_page(Page page);
    void face(Page page);
    // A wheel set or spoiler: bought once, then refitted free.
    void buy_once(bool& purchased, FlagKey purchased_key, std::int32_t price, std::int32_t& choice, IntKey choice_key,
                  int value, bool spoiler);
    // A paint, tint or suspension change: paid every time.
    bool pay(std::int32_t price);
    void after_change();

    std::int32_t my_color = 1;
};

}  // namespace talmesa
