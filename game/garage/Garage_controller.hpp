#pragma once
// The garage controller of the city. The economy's two counters live here,
// one copy for the whole run. It switches between the city view and the
// garage view, moves between the garage's screens, sells the engine
// upgrades, writes every garage text in the player's language, runs the
// short fade from black and shows the part-found panel.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/countdown.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/picture.hpp"
#include "game/garage/rolling_counter.hpp"

namespace talmesa {

struct Image;
class UiImage;
class UiText;
class Upgrade_tuning;

class Garage_controller : public Component {
public:
    // The player's money and gold parts. Reloaded from the store whenever the
    // city's garage controller is created; every other part of the game changes them directly.
    static inline std::int32_t moneys = 0;
    static inline std::int32_t gold_parts = 0;
    // 1 high, 2 low.
    static inline std::int32_t game_quality = 1;
    // Someone asked for the rewarded video; the advert controller serves it and clears it.
    static inline bool reclam_video_on = false;

    // One row of an upgrade table: what a level puts on the car and the screen.
    struct LevelRow {
        float car_value;  // engine power, or the forward speed limit in km/h
        std::int32_t next_money;
        std::int32_t next_gold_parts;
        float rating;  // 0..10
    };
    static constexpr int kMaxLevel = 6;
    static constexpr std::array<LevelRow, kMaxLevel + 1> kPowerRows{{{60, 600, 1, 1.5f},
                                                                     {72, 1500, 2, 2.9f},
                                                                     {88, 2500, 3, 4.3f},
                                                                     {108, 3800, 4, 5.7f},
                                                                     {130, 5500, 6, 7.1f},
                                                                     {155, 8000, 10, 8.5f},
                                                                     {185, 0, 0, 10.0f}}};
    static constexpr std::array<LevelRow, kMaxLevel + 1> kSpeedRows{{{80, 500, 1, 2.3f},
                                                                     {100, 1200, 2, 3.4f},
                                                                     {120, 2000, 3, 4.7f},
                                                                     {140, 3300, 4, 6.1f},
                                                                     {160, 4500, 5, 7.4f},
                                                                     {180, 6500, 7, 8.7f},
                                                                     {210, 0, 0, 10.0f}}};
    // Engine quality levels for game_quality 1 (high) and 2 (low).
    static constexpr int kQualityLevelHigh = 3;
    static constexpr int kQualityLevelLow = 1;
    // The renderer's level for a stored "GameQuality" (1 high, 2 low); 0 for
    // anything else, which leaves the renderer as it is.
    static int quality_level_of(int game_quality) {
        return game_quality == 1 ? kQualityLevelHigh : game_quality == 2 ? kQualityLevelLow : 0;
    }
    // Captions of the quality and language buttons: the chosen one white (on the accent), the other grey.
    static constexpr float kShadeSelected = 1.0f;
    static constexpr float kShadeOther = 0.85f;

    // --- set when the scene is built ---
    Handle<GameObject> ui_game;
    Handle<GameObject> ui_garage;
    Handle<GameObject> ui_mainpanel;
    Handle<GameObject> ui_upgradepanel;
    Handle<GameObject> ui_tuningpanel;
    Handle<GameObject> ui_leftfeaturepanel;
    Handle<GameObject> ui_shoppanel;
    Handle<GameObject> ui_settingpanel;
    Handle<GameObject> ui_panel_find_drop;
    Handle<UiImage> image_drop_panel;
    Picture wheel03sprite, wheel04sprite, wheel05sprite, spoiler02sprite, spoiler03sprite;
    Handle<UiText> text_drop_unlock;
    bool panelDropActive = false;
    float panelDropActive_timer = 0.0f;
    Handle<GameObject> textobj_button_upgrade_power_maxlvl;
    Handle<GameObject> buttonpanel_cost_powerupgrade;
    std::array<Handle<GameObject>, kMaxLevel> green_powerengine_lvl;  // segments 1..6
    Handle<GameObject> textobj_button_upgrade_speed_maxlvl;
    Handle<GameObject> buttonpanel_cost_speedupgrade;
    std::array<Handle<GameObject>, kMaxLevel> green_maxspeed_lvl;  // segments 1..6
    Handle<GameObject> feature_power_line, feature_speed_line, feature_control_line;
    Handle<GameObject> ui_settings_sound_slider;
    Handle<GameObject> my_garage_text, shop_text, setting_text;
    Handle<GameObject> my_garage_avatar, shop_avatar, setting_avatar;
    Handle<UiImage> avatar_image;
    Handle<UiImage> maingarage_image;
    Picture avatar_man, avatar_woman;
    Picture maingarage_icon, upgrademenu_icon, tuningmenu_icon;

    // --- its own ---
    // Which screen the title names: 1 main garage, 2 upgrades, 4 tuning; 0 before the first visit.
    int selector_garage_names = 0;
    std::int32_t current_cost_money_upgrade_powerengine = 0;
    std::int32_t current_cost_goldparts_upgrade_powerengine = 0;
    std::int32_t current_cost_money_upgrade_maxspeed = 0;
    std::int32_t current_cost_goldparts_upgrade_maxspeed = 0;
    std::int32_t shop_slot1_give_money = 0;
    std::int32_t shop_slot2_give_money = 0;
    std::int32_t shop_slot3_give_part = 0;
    float feature_power_float = 0.0f;
    float feature_speed_float = 0.0f;
    float feature_control_float = 0.0f;
    float sound_volume = 0.7f;
    std::int32_t power_engine_lvl = 0;
    std::int32_t maxspeed_lvl = 0;

    // --- set when the scene is built ---
    Handle<GameObject> main_car;
    Handle<GameObject> main_camera;
    Handle<GameObject> garage_camera;
    // The city HUD counters: a gain counts up to the new amount in a moment, a spend shows at once.
    Handle<UiText> text_money_ingame, text_gold_parts_ingame;
    Handle<UiText> text_player_name;
    Handle<UiText> text_money, text_gold_parts;
    Handle<UiText> text_menugarage_name, text_menugarage_name_shop, text_menugarage_name_setting;
    Handle<UiText> text_button_back_to_game, text_button_back_to_maingarage, text_button_back_to_menuupgrades;
    Handle<UiText> text_button_menuupgrades, text_button_menutuning, text_button_menushop;
    Handle<UiText> text_feature_power, text_feature_power_float;
    Handle<UiText> text_feature_speed, text_feature_speed_float;
    Handle<UiText> text_feature_control, text_feature_control_float;
    Handle<UiText> text_upgrade_powerengine_name, text_upgrade_maxspeed_name, text_upgrade_tuning_name;
    Handle<UiText> text_button_upgrade_power_money_cost, text_button_upgrade_power_goldpart_cost;
    Handle<UiText> text_button_upgrade_speed_money_cost, text_button_upgrade_speed_goldpart_cost;
    Handle<UiText> text_button_upgrade_power_maxlvl, text_button_upgrade_speed_maxlvl;
    Handle<UiText> text_shop_slot1_name, text_shop_slot1_prize_money_count, text_shop_slot1_button;
    Handle<UiText> text_shop_slot2_name, text_shop_slot2_prize_money_count, text_shop_slot2_button;
    Handle<UiText> text_shop_slot3_name, text_shop_slot3_prize_part_count, text_shop_slot3_button;
    Handle<UiText> text_shop_button_back;
    Handle<UiText> text_changewheels, text_changecolors, text_changetinted, text_changesuspension, text_changespoiler;
    Handle<UiText> text_quality_graphic, text_button_quality_low, text_button_quality_high;
    Handle<UiText> text_language_game, text_button_language_en, text_button_language_ru;
    Handle<UiText> text_sound_volume, text_privacypolicy, text_button_settings_back;
    Handle<GameObject> blackout_garage;
    Handle<GameObject> blackout_game;

    // --- its own ---
    bool BlackOutDisplay_action = false;
    float blackout_timer = 0.0f;
    float blackout_a = 0.0f;

    // 1 selects the Russian texts, 0 the English ones; every label of the city reads it.
    float language_nomber = 0.0f;

    // Raised by the houses and the realtor to start a house's income.
    bool add_money_forPurchaseHouse1 = false;
    bool add_money_forPurchaseHouse2 = false;
    bool add_money_forPurchaseHouse3 = false;

    // What each owned house pays, and how often: 100, 60 and 40 money a minute.
    struct HouseIncome {
        std::int32_t money;
        Nanos every;
    };
    static constexpr std::array<HouseIncome, 3> kHouseIncome{{{3, to_nanos(1.8)}, {1, to_nanos(1.0)}, {1, to_nanos(1.5)}}};
    // Whether house 1, 2 or 3 is earning.
    bool house_income_running(int house) const;

    ClipPtr click_sound;

    // The engine quality level the last refresh asked for (0 before any).
    int engine_quality_level() const { return engine_quality_level_; }

    void awake() override;
    void start() override;
    void update() override;

    // Called by other behaviours.
    void BlackOutDisplay();
    void InsertAllText();
    // A part drop was collected: unlocks its part for good and shows the part-found panel.
    void GiveDropToMe(int identifier);

    // Bound to the buttons of the city and garage layers.
    void button_garage_enter();
    void button_garage_exit();
    void button_upgrade_enter();
    void button_upgrade_exit_to_maingarage();
    void button_tuning_enter();
    void button_tuning_exit_to_upgrademenu();
    void button_shop_enter();
    void button_shop_exit();
    void button_setting_enter();
    void button_setting_exit();
    void button_upgrade_powerengine();
    void button_upgrade_maxspeed();
    void button_shop_clicksound();
    // The shop's three slots: an advert for money, a gold part sold, a gold part bought.
    void button_shop_watch_free_ads();
    void button_shop_change_parts_to_money();
    void button_shop_change_money_to_parts();
    // The settings screen: 1 high, 2 low; 0 English, 1 Russian; the slider; the policy page.
    void button_quality(int qual_int);
    void button_language(int lang_int);
    void ChangeVol();
    void button_privacy_policy();

    // What one gold part costs in the shop's third slot.
    static constexpr std::int32_t kPartPriceMoney = 800;

private:
    // The income of one owned house, for as long as the scene runs.
    Routine add_moneyH_1();
    Routine add_moneyH_2();
    Routine add_moneyH_3();
    Routine house_income(int house);
    void take_income_requests();

    void click();
    Upgrade_tuning* tuning();
    // Tuning labels, then the garage's own, then the fade: every screen change.
    void refresh();
    void set_blackout_color(float alpha);
    void fade_step();
    // Shared by both upgrade buttons.
    void upgrade(std::int32_t& level, std::int32_t money_price, std::int32_t parts_price, bool power);
    void apply_row(int level, bool power);
    // The engine power and speed limit of the stored levels, onto the car only.
    void apply_levels_to_car();
    void write_labels();
    void store_counters();
    // Asks the engine for the level of game_quality, when it differs from the last one asked.
    void apply_quality();

    int engine_quality_level_ = 0;
    std::array<RoutineId, 3> house_income_{};
    // The fade: black for a tenth of a second, then clearing at 1.4 a second,
    // counted from the frame in which the tenth ends.
    static constexpr float kBlackoutHold = 0.1f;
    static constexpr double kBlackoutClearing = 1.4;
    Countdown blackout_clock_;
    Nanos blackout_cleared_ns_ = 0;
    static constexpr std::int64_t kPanelDropNanos = 5'000'000'000;
    std::int64_t panel_drop_shown_ns_ = 0;
    // The city counters count up to a new amount rather than jump to it.
    RollingCounter money_shown_, gold_shown_;
    // What the garage's own counters last showed (none before the first refresh), so a payday
    // while it is up reaches them.
    std::int64_t garage_money_shown_ = INT64_MIN, garage_gold_shown_ = INT64_MIN;
};

}  // namespace talmesa
