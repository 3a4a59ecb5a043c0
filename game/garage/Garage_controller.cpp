/*
 * Runs the player's money, upgrades, settings and garage screens, and keeps them in step with the
 * saved values. awake() loads the store, start() applies the levels to the car and opens on black,
 * and update() moves the counters, the fade, the drop panel, the volume and the house income.
 * Purchases and the quality and language buttons change a value, store it and then call
 * InsertAllText(), which works out prices, ratings and labels again from the current levels. The
 * money and gold counters are static, and pickups in the city add to them directly.
 */
#include "game/garage/Garage_controller.hpp"
#include "game/shared/counters.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Drop_object.hpp"
#include "game/garage/GraphicsQuality.hpp"
#include "game/garage/Upgrade_tuning.hpp"
#include "game/shared/game_language.hpp"
#include "game/shared/save_keys.hpp"
#include "kits/vehicle/car_controller.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool on) {
    if (o) o->set_active(on);
}
void set_text(const Handle<UiText>& t, std::string s) {
    if (t) t->set_text(std::move(s));
}
// Rounds for display only: a rating of 4.667 shows as 4.7 while the float behind it keeps its
// value.
std::string one_decimal(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
    return buffer;
}
// One button of a choice (quality, language): the chosen one in the accent colour with a white
// caption, the other plain with a grey one. The caption sits in a child of the button's image.
void show_choice(const Handle<UiText>& t, bool chosen) {
    if (!t) return;
    const float grey = chosen ? Garage_controller::kShadeSelected : Garage_controller::kShadeOther;
    t->color = {grey, grey, grey, 1.0f};
    if (GameObject* button = t->game_object().parent()) {
        if (UiImage* image = button->get_component<UiImage>()) image->color = chosen ? ui_colors::accent : ui_colors::button;
    }
}
}  // namespace

void Garage_controller::awake() {
    PrefStore& store = prefs();
    // The first screen to read the language while it is unset decides it from the device, and stores it.
    const DeviceServices* device = engine().service<DeviceServices>();
    language_nomber = read_language(store, device ? device->language() : std::string());
    use_language(engine(), language_nomber);
    const std::int32_t character = read(store, keys::sexual_character);
    if (avatar_image) {
        // Any character number other than 1 or 2 keeps the picture the scene came with, as does a
        // missing sprite.
        if (character == 2 && avatar_woman) avatar_image->set_sprite(avatar_woman);
        if (character == 1 && avatar_man) avatar_image->set_sprite(avatar_man);
    }
    set_text(text_player_name, read(store, keys::playername_save));
    moneys = read(store, keys::moneys_save);
    gold_parts = read(store, keys::goldparts_save);
    power_engine_lvl = read(store, keys::power_engine_lvl_save);
    maxspeed_lvl = read(store, keys::maxspeed_lvl_save);
    game_quality = read(store, keys::GameQuality);
    sound_volume = read(store, keys::GameSoundVolume);
    // The saved quality holds from the city's first frame, not from the first visit to the garage.
    apply_quality();
}

// Called from awake() and from every InsertAllText(), so the level last applied is remembered and
// the quality service is asked only when it differs. A level of 0 changes nothing.
void Garage_controller::apply_quality() {
    const int level = quality_level_of(game_quality);
    if (level == 0 || level == engine_quality_level_) return;
    engine_quality_level_ = level;
    if (GraphicsQuality* quality = engine().service<GraphicsQuality>()) quality->set_quality_level(level);
}

void Garage_controller::start() {
    // Bought upgrades drive from the first frame, not from the first visit to the garage.
    apply_levels_to_car();
    // The counters open on what was saved, with no count-up from nothing.
    money_shown_.snap(moneys);
    gold_shown_.snap(gold_parts);
    show(main_camera, true);
    show(garage_camera, false);
    panelDropActive_timer = 0.0f;
    panel_drop_shown_ns_ = 0;
    show(ui_panel_find_drop, false);
    // What the slots pay out. The second gives 500 money for one gold part, and the third gives
    // one gold part for kPartPriceMoney.
    shop_slot1_give_money = 400;
    shop_slot2_give_money = 500;
    shop_slot3_give_part = 1;
    set_text(text_shop_slot1_button, std::string(TextCatalogue::of(engine()).text("garage.shop.watch")));
    // These two captions are prices. The button behind the third charges kPartPriceMoney, not this
    // text, so a change of price has to be made in both places.
    set_text(text_shop_slot2_button, "1");
    set_text(text_shop_slot3_button, "800");
    BlackOutDisplay();
}

void Garage_controller::update() {
    const Nanos now = clock().time_ns();
    set_text(text_money_ingame, std::to_string(money_shown_.follow(moneys, now)));
    set_text(text_gold_parts_ingame, std::to_string(gold_shown_.follow(gold_parts, now)));
    // Houses pay while the garage is up: once a refresh has written its counters, they follow.
    if (garage_money_shown_ != INT64_MIN && moneys != garage_money_shown_) {
        set_text(text_money, std::to_string(moneys));
        garage_money_shown_ = moneys;
    }
    // INT64_MIN means that no refresh has written the caption yet. After the first one the text is
    // rebuilt only when the number has changed.
    if (garage_gold_shown_ != INT64_MIN && gold_parts != garage_gold_shown_) {
        set_text(text_gold_parts, std::to_string(gold_parts));
        garage_gold_shown_ = gold_parts;
    }
    // An exchange the counters cannot pay for shows dimmed rather than taking a tap that does nothing.
    if (ui_shoppanel && ui_shoppanel->active_self()) {
        // The button is found as the parent of its caption, so a caption moved elsewhere in the
        // scene would no longer dim anything.
        auto affordable = [](const Handle<UiText>& caption, bool can) {
            GameObject* b = caption ? caption->game_object().parent() : nullptr;
            if (Button* button = b ? b->get_component<Button>() : nullptr) button->interactable = can;
        };
        affordable(text_shop_slot2_button, gold_parts >= 1);
        affordable(text_shop_slot3_button, moneys >= kPartPriceMoney);
    }
    fade_step();
    if (panelDropActive) {
        show(ui_panel_find_drop, true);
        // Counted in whole nanoseconds of frame time, so it ends on the frame that reaches five seconds.
        panel_drop_shown_ns_ += clock().delta_ns();
        panelDropActive_timer = static_cast<float>(to_seconds(panel_drop_shown_ns_));
        if (panel_drop_shown_ns_ >= kPanelDropNanos) {
            // Both timers go back to zero here, so the next drop gets its full five seconds.
            panelDropActive_timer = 0.0f;
            panel_drop_shown_ns_ = 0;
            show(ui_panel_find_drop, false);
            panelDropActive = false;
        }
    }
    // The volume is pushed every frame, so ChangeVol() and awake() only have to set sound_volume
    // for it to be heard.
    if (AudioSystem* audio = engine().service<AudioSystem>()) audio->set_master_volume(sound_volume);
    if (ui_settings_sound_slider) {
        if (Slider* slider = ui_settings_sound_slider->get_component<Slider>()) {
            // Written without a notification, because this is the code moving the slider and not
            // the player; a change event is not wanted each frame.
            slider->set_value_without_notify(sound_volume);
        }
    }
    take_income_requests();
}

// --- house income ---

void Garage_controller::take_income_requests() {
    // The flags are requests raised elsewhere and answered here once per frame. The order of the
    // array is the house number minus one.
    bool* const flags[] = {&add_money_forPurchaseHouse1, &add_money_forPurchaseHouse2, &add_money_forPurchaseHouse3};
    for (int house = 0; house < 3; ++house) {
        bool& flag = *flags[house];
        if (!flag) continue;
        // Cleared before the check below, so a repeated request is used up and does not come back
        // on the next frame.
        flag = false;
        // A house pays once: a second request for one already earning (a
        // purchase and a restore in the same run) starts nothing more.
        if (house_income_running(house + 1)) continue;
        switch (house) {
            case 0: house_income_[0] = start_routine(add_moneyH_1()); break;
            case 1: house_income_[1] = start_routine(add_moneyH_2()); break;
            default: house_income_[2] = start_routine(add_moneyH_3()); break;
        }
    }
}

bool Garage_controller::house_income_running(int house) const {
    // Houses count from 1 and the array from 0, so house 3 reads slot 2. The range is tested
    // first, and any other number answers false without touching the array.
    return house >= 1 && house <= 3 && static_cast<bool>(house_income_[static_cast<std::size_t>(house - 1)]);
}

Routine Garage_controller::add_moneyH_1() { return house_income(1); }
Routine Garage_controller::add_moneyH_2() { return house_income(2); }
Routine Garage_controller::add_moneyH_3() { return house_income(3); }

Routine Garage_controller::house_income(int house) {
    // The house must be 1 to 3, as the three wrappers above pass it; the index is not checked
    // here. The row is copied into the routine, which lives on across its waits.
    const HouseIncome income = kHouseIncome[static_cast<std::size_t>(house - 1)];
    // Paydays are counted from the start, not from the frame the last one
    // landed on: a frame's overshoot would otherwise be lost every period, and
    // a minute of play would pay a little less than it says.
    Nanos payday = clock().time_ns();
    while (true) {
        payday += income.every;
        // Waits for what is left until the planned payday. With a period of 60 seconds, waking at
        // 60.02 makes the next wait 59.98, so the payday after it still falls at 120.
        co_await wait(to_seconds(payday - clock().time_ns()));
        // This adds to the counter in memory and does not write the store. The sum is saved with
        // the next write of moneys, such as a purchase or a coin picked up.
        moneys = add_to_counter(moneys, income.money);
    }
}

// --- the fade ---

void Garage_controller::set_blackout_color(float alpha) {
    // The garage and the game each have a black image of their own. Both get the same opacity, so
    // the fade looks right whichever of the two screens is up.
    for (const Handle<GameObject>& o : {blackout_garage, blackout_game}) {
        if (!o) continue;
        if (UiImage* image = o->get_component<UiImage>()) image->color = {0.0f, 0.0f, 0.0f, alpha};
    }
}

// Starts the fade from the beginning even when one is already running: the hold, the clearing time
// and the opacity are all reset. The images are painted black at once instead of waiting for the
// next step.
void Garage_controller::BlackOutDisplay() {
    blackout_timer = 0.0f;
    blackout_clock_ = {};
    blackout_cleared_ns_ = 0;
    blackout_a = 1.0f;
    set_blackout_color(1.0f);
    BlackOutDisplay_action = true;
}

// With no fade running, both images are switched off. Otherwise they stay fully black for the hold
// time and then clear.
void Garage_controller::fade_step() {
    if (!BlackOutDisplay_action) {
        show(blackout_garage, false);
        show(blackout_game, false);
        return;
    }
    show(blackout_garage, true);
    show(blackout_game, true);
    // Both the black tenth and the clearing after it are counted in whole
    // nanoseconds of frame time, so each ends on the frame that reaches its end.
    const Nanos frame = clock().delta_ns();
    if (blackout_clock_.tick_up(blackout_timer, kBlackoutHold, frame)) {
        // The drawn opacity is the one from before this step: the screen lags a frame.
        set_blackout_color(blackout_a);
        blackout_cleared_ns_ += frame;
        // The opacity is worked out from the total time cleared and not lowered step by step, so
        // rounding does not build up. kBlackoutClearing is the opacity lost per second: a rate of
        // 2 would clear the screen in half a second.
        const double left = 1.0 - kBlackoutClearing * to_seconds(blackout_cleared_ns_);
        blackout_a = static_cast<float>(std::clamp(left, 0.0, 1.0));
    }
    // Only the flag drops here. The images are switched off by the next call, which takes the
    // early way out at the top.
    if (blackout_a <= 0.0f) BlackOutDisplay_action = false;
}

// --- part drops ---

void Garage_controller::GiveDropToMe(int identifier) {
    // An unknown identifier ends here, before it can be used as an index below.
    const DropPart* part = find_drop_part(identifier);
    if (!part) return;
    // The order must match the identifiers in kDropParts: identifier 4 is spoiler 02 there and
    // reads entry 3 here.
    const Picture* pictures[] = {&wheel03sprite, &wheel04sprite, &wheel05sprite, &spoiler02sprite, &spoiler03sprite};
    const Picture& picture = *pictures[identifier - 1];
    if (image_drop_panel && picture) image_drop_panel->set_sprite(picture);
    // Found in the city, maybe before the garage was ever opened to write its captions.
    set_text(text_drop_unlock, std::string(TextCatalogue::of(engine()).text("garage.drop.unlocked")));
    // The panel's timer keeps running: a second drop replaces the picture only.
    panelDropActive = true;
    // The lock is a pointer to a member, so one line serves all five parts. Lifting it opens the
    // part in this run, and the flag stored below keeps the find for later ones.
    if (Upgrade_tuning* t = tuning()) t->*(part->lock) = false;
    set_flag(prefs(), part->key);
}

// --- the refresh ---

void Garage_controller::apply_levels_to_car() {
    // Writes just the two values of the car and touches no price or panel, so start() can call it
    // before any garage screen has been filled.
    CarController* car = main_car ? main_car->get_component<CarController>() : nullptr;
    if (!car) return;
    // A stored level outside the tables leaves the car as the scene built it, as the refresh does.
    if (power_engine_lvl >= 0 && power_engine_lvl <= kMaxLevel)
        car->engine_power = kPowerRows[static_cast<std::size_t>(power_engine_lvl)].car_value;
    if (maxspeed_lvl >= 0 && maxspeed_lvl <= kMaxLevel)
        car->max_speed = kSpeedRows[static_cast<std::size_t>(maxspeed_lvl)].car_value;
}

// Carries one upgrade level to the car, the price fields, the rating and the panel; the flag picks
// engine power or top speed. A level outside the table returns early and leaves all of these as
// they were.
void Garage_controller::apply_row(int level, bool power) {
    if (level < 0 || level > kMaxLevel) return;
    // A row holds what the car has at this level and what the step to the next one costs.
    const LevelRow& row = (power ? kPowerRows : kSpeedRows)[static_cast<std::size_t>(level)];
    if (main_car) {
        if (CarController* car = main_car->get_component<CarController>()) {
            (power ? car->engine_power : car->max_speed) = row.car_value;
        }
    }
    (power ? current_cost_money_upgrade_powerengine : current_cost_money_upgrade_maxspeed) = row.next_money;
    (power ? current_cost_goldparts_upgrade_powerengine : current_cost_goldparts_upgrade_maxspeed) = row.next_gold_parts;
    (power ? feature_power_float : feature_speed_float) = row.rating;
    // At the top level there is nothing left to sell, so the label for the highest level takes the
    // place of the price.
    const bool top = level == kMaxLevel;
    show(power ? textobj_button_upgrade_power_maxlvl : textobj_button_upgrade_speed_maxlvl, top);
    show(power ? buttonpanel_cost_powerupgrade : buttonpanel_cost_speedupgrade, !top);
    const auto& segments = power ? green_powerengine_lvl : green_maxspeed_lvl;
    // Lights as many segments as there are levels bought: level 2 lights the first two, level 0
    // none.
    for (int i = 0; i < kMaxLevel; ++i) show(segments[static_cast<std::size_t>(i)], i < level);
}

// Rebuilds the garage screen from the current counters, levels and settings. The steps depend on
// each other: the rows set the prices and ratings that the captions and bars then show, and the
// labels come last because two of them quote the levels.
void Garage_controller::InsertAllText() {
    set_text(text_money, std::to_string(moneys));
    set_text(text_gold_parts, std::to_string(gold_parts));
    garage_money_shown_ = moneys;
    garage_gold_shown_ = gold_parts;

    // The row is applied before the level is clamped, so on this pass a stored level outside the
    // table changes neither the car nor the prices. The clamp then gives the ratings and labels
    // below a usable number.
    apply_row(power_engine_lvl, true);
    power_engine_lvl = std::clamp(power_engine_lvl, 0, kMaxLevel);
    apply_row(maxspeed_lvl, false);
    maxspeed_lvl = std::clamp(maxspeed_lvl, 0, kMaxLevel);

    set_text(text_button_upgrade_power_money_cost, std::to_string(current_cost_money_upgrade_powerengine));
    set_text(text_button_upgrade_power_goldpart_cost, std::to_string(current_cost_goldparts_upgrade_powerengine));
    set_text(text_button_upgrade_speed_money_cost, std::to_string(current_cost_money_upgrade_maxspeed));
    set_text(text_button_upgrade_speed_goldpart_cost, std::to_string(current_cost_goldparts_upgrade_maxspeed));
    // Control has no upgrade of its own and grows with the sum of the other two levels, from 3.6
    // at zero to 10 at twelve. Levels 1 and 1 give 2/12 of the way, 4.67, shown as 4.7.
    const float t = std::clamp(static_cast<float>(power_engine_lvl + maxspeed_lvl) / 12.0f, 0.0f, 1.0f);
    feature_control_float = 3.6f + (10.0f - 3.6f) * t;
    auto bar = [](const Handle<GameObject>& line, float rating) {
        // Ratings run up to 10 and the bar is scaled by a tenth of that, so 3.6 draws it at 0.36
        // of its length.
        if (line) line->transform().set_local_scale({rating / 10.0f, 1.0f, 1.0f});
    };
    bar(feature_power_line, feature_power_float);
    bar(feature_speed_line, feature_speed_float);
    bar(feature_control_line, feature_control_float);
    set_text(text_feature_power_float, one_decimal(feature_power_float));
    set_text(text_feature_speed_float, one_decimal(feature_speed_float));
    set_text(text_feature_control_float, one_decimal(feature_control_float));

    // Here 1 is high and 2 is low. With any other number both buttons keep the look they had.
    if (game_quality == 1 || game_quality == 2) {
        show_choice(text_button_quality_low, game_quality == 2);
        show_choice(text_button_quality_high, game_quality == 1);
    }
    // 0 is English and 1 is Russian. Comparing floats exactly works because small whole numbers
    // are held without rounding.
    if (language_nomber == 0.0f || language_nomber == 1.0f) {
        show_choice(text_button_language_en, language_nomber == 0.0f);
        show_choice(text_button_language_ru, language_nomber == 1.0f);
    }
    apply_quality();

    write_labels();
}

void Garage_controller::write_labels() {
    // Any other number writes no label, as the screens were.
    if (language_code(language_nomber).empty()) return;
    // The language has to be in force before the catalogue is read below, or the labels would come
    // out in the one used before.
    use_language(engine(), language_nomber);
    const TextCatalogue& texts = TextCatalogue::of(engine());
    auto say = [&texts](const Handle<UiText>& t, std::string_view id) {
        if (t) t->set_text(std::string(texts.text(id)));
    };
    // The icon doubles as the sign that a title was chosen. For any other selector it stays null,
    // and the heading and its picture are left alone.
    const Picture* icon = nullptr;
    std::string_view title;
    switch (selector_garage_names) {
        case 1: title = "garage.title.main", icon = &maingarage_icon; break;
        case 2: title = "garage.title.upgrades", icon = &upgrademenu_icon; break;
        case 4: title = "garage.title.tuning", icon = &tuningmenu_icon; break;
        default: break;
    }
    if (icon) {
        say(text_menugarage_name, title);
        if (maingarage_image && *icon) maingarage_image->set_sprite(*icon);
    }
    say(text_menugarage_name_shop, "garage.title.shop");
    say(text_menugarage_name_setting, "garage.title.settings");
    say(text_button_back_to_game, "garage.button.to_game");
    say(text_button_back_to_maingarage, "garage.button.back");
    say(text_button_back_to_menuupgrades, "garage.button.back");
    say(text_button_menuupgrades, "garage.button.upgrades");
    say(text_button_menutuning, "garage.button.open");
    say(text_button_menushop, "garage.button.shop");
    say(text_feature_power, "garage.feature.power");
    say(text_feature_speed, "garage.feature.speed");
    say(text_feature_control, "garage.feature.control");
    // The level goes into the text as a named value, so each language can place the number where
    // its sentence needs it.
    if (text_upgrade_powerengine_name)
        text_upgrade_powerengine_name->set_text(texts.format("garage.upgrade.power", {{"level", power_engine_lvl}}));
    if (text_upgrade_maxspeed_name)
        text_upgrade_maxspeed_name->set_text(texts.format("garage.upgrade.speed", {{"level", maxspeed_lvl}}));
    say(text_upgrade_tuning_name, "garage.upgrade.tuning");
    say(text_button_upgrade_power_maxlvl, "garage.upgrade.max_level");
    say(text_button_upgrade_speed_maxlvl, "garage.upgrade.max_level");
    say(text_shop_slot1_name, "garage.shop.free");
    say(text_shop_slot2_name, "garage.shop.exchange");
    say(text_shop_slot3_name, "garage.shop.exchange");
    say(text_shop_button_back, "garage.button.back");
    say(text_quality_graphic, "garage.settings.quality");
    say(text_button_quality_low, "garage.settings.quality_low");
    say(text_button_quality_high, "garage.settings.quality_high");
    say(text_language_game, "garage.settings.language");
    say(text_button_language_en, "garage.settings.language_en");
    say(text_button_language_ru, "garage.settings.language_ru");
    say(text_sound_volume, "garage.settings.volume");
    say(text_privacypolicy, "garage.settings.privacy_policy");
    say(text_button_settings_back, "garage.button.back");
    say(text_drop_unlock, "garage.drop.unlocked");
    say(text_changewheels, "garage.tuning.wheels");
    say(text_changecolors, "garage.tuning.color");
    say(text_changetinted, "garage.tuning.tint");
    say(text_changesuspension, "garage.tuning.suspension");
    say(text_changespoiler, "garage.tuning.spoiler");
}

// --- buttons ---

void Garage_controller::click() {
    AudioSource* source = game_object().get_component<AudioSource>();
    if (!source || !click_sound) return;
    source->set_clip(click_sound);
    source->play();
}

// Looked up on the same object at each call and not kept. It can be null, so callers test the
// result before using it.
Upgrade_tuning* Garage_controller::tuning() { return game_object().get_component<Upgrade_tuning>(); }

// The full redraw used when moving between garage screens. Callers set selector_garage_names
// first, because the heading is chosen from it while the labels are written.
void Garage_controller::refresh() {
    if (Upgrade_tuning* t = tuning()) t->InsertAllParametrs();
    InsertAllText();
    BlackOutDisplay();
}

void Garage_controller::button_garage_enter() {
    click();
    show(main_camera, false);
    show(garage_camera, true);
    selector_garage_names = 1;
    refresh();
    // Each panel, heading and avatar is set explicitly, so the garage opens on its main screen
    // even if it was left with the shop or the settings open.
    show(ui_garage, true);
    show(ui_game, false);
    show(ui_mainpanel, true);
    show(ui_leftfeaturepanel, true);
    show(ui_upgradepanel, false);
    show(ui_tuningpanel, false);
    show(ui_shoppanel, false);
    show(ui_settingpanel, false);
    show(my_garage_text, true);
    show(shop_text, false);
    show(setting_text, false);
    show(my_garage_avatar, true);
    show(shop_avatar, false);
    show(setting_avatar, false);
}

void Garage_controller::button_garage_exit() {
    click();
    show(main_camera, true);
    show(garage_camera, false);
    // No refresh is needed on the way out, since update() keeps the city counters following the
    // totals.
    BlackOutDisplay();
    show(ui_game, true);
    show(ui_garage, false);
}

void Garage_controller::button_upgrade_enter() {
    click();
    selector_garage_names = 2;
    refresh();
    show(ui_leftfeaturepanel, true);
    show(ui_upgradepanel, true);
    show(ui_mainpanel, false);
    show(ui_tuningpanel, false);
}

void Garage_controller::button_upgrade_exit_to_maingarage() {
    click();
    selector_garage_names = 1;
    refresh();
    show(ui_mainpanel, true);
    show(ui_leftfeaturepanel, true);
    show(ui_upgradepanel, false);
    show(ui_tuningpanel, false);
}

void Garage_controller::button_tuning_enter() {
    click();
    selector_garage_names = 4;
    refresh();
    // The tuning screen opens on the wheels, whichever part was being changed on the last visit.
    if (Upgrade_tuning* t = tuning()) t->button_select_menu_changewheels();
    show(ui_tuningpanel, true);
    show(ui_mainpanel, false);
    show(ui_leftfeaturepanel, false);
    show(ui_upgradepanel, false);
}

void Garage_controller::button_tuning_exit_to_upgrademenu() {
    click();
    selector_garage_names = 2;
    refresh();
    show(ui_leftfeaturepanel, true);
    show(ui_upgradepanel, true);
    show(ui_mainpanel, false);
    show(ui_tuningpanel, false);
}

// Also called by the exchanges and upgrades when the player cannot pay. The main, upgrade and
// tuning panels are left as they are, so closing the shop returns to the screen it was opened
// from.
void Garage_controller::button_shop_enter() {
    click();
    show(ui_shoppanel, true);
    show(shop_text, true);
    show(my_garage_text, false);
    show(setting_text, false);
    show(shop_avatar, true);
    show(my_garage_avatar, false);
    show(setting_avatar, false);
}

void Garage_controller::button_shop_exit() {
    click();
    show(ui_shoppanel, false);
    show(my_garage_text, true);
    show(shop_text, false);
    show(setting_text, false);
    show(my_garage_avatar, true);
    show(shop_avatar, false);
    show(setting_avatar, false);
}

void Garage_controller::button_setting_enter() {
    click();
    show(ui_settingpanel, true);
    // The shop is closed here, so the settings can be opened straight from it.
    show(ui_shoppanel, false);
    show(setting_text, true);
    show(my_garage_text, false);
    show(shop_text, false);
    show(setting_avatar, true);
    show(my_garage_avatar, false);
    show(shop_avatar, false);
}

void Garage_controller::button_setting_exit() {
    click();
    show(ui_settingpanel, false);
    show(ui_shoppanel, false);
    show(my_garage_text, true);
    show(shop_text, false);
    show(setting_text, false);
    show(my_garage_avatar, true);
    show(shop_avatar, false);
    show(setting_avatar, false);
}

void Garage_controller::button_shop_clicksound() { click(); }

// An exchange moves both counters, so they are written together.
void Garage_controller::store_counters() {
    PrefStore& store = prefs();
    write(store, keys::moneys_save, moneys);
    write(store, keys::goldparts_save, gold_parts);
}

void Garage_controller::button_shop_watch_free_ads() {
    click();
    // The advert controller serves it, and pays only for an advert watched to the end.
    reclam_video_on = true;
}

void Garage_controller::button_shop_change_parts_to_money() {
    click();
    // With no gold part to give, nothing is exchanged and the shop is shown instead.
    if (gold_parts <= 0) {
        button_shop_enter();
        return;
    }
    // For example, 100 money and 1 gold part become 600 money and none.
    moneys = add_to_counter(moneys, shop_slot2_give_money);
    gold_parts = add_to_counter(gold_parts, -1);
    store_counters();
    InsertAllText();
}

void Garage_controller::button_shop_change_money_to_parts() {
    click();
    if (moneys < kPartPriceMoney) {
        button_shop_enter();
        return;
    }
    moneys = add_to_counter(moneys, -kPartPriceMoney);
    gold_parts = add_to_counter(gold_parts, shop_slot3_give_part);
    store_counters();
    InsertAllText();
}

// --- settings ---

void Garage_controller::button_quality(int qual_int) {
    // Pressing the choice already in force does nothing, not even the click sound.
    if (qual_int == game_quality) return;
    click();
    game_quality = qual_int;
    write(prefs(), keys::GameQuality, qual_int);
    if (Upgrade_tuning* t = tuning()) t->InsertAllParametrs();
    // This also puts the new quality into effect, through apply_quality(). The fade is left out
    // because the player stays on the same screen.
    InsertAllText();
}

void Garage_controller::button_language(int lang_int) {
    if (static_cast<float>(lang_int) == language_nomber) return;
    click();
    language_nomber = static_cast<float>(lang_int);
    write(prefs(), keys::language, language_nomber);
    // Set here although write_labels() sets it again, because the tuning refresh below runs before
    // the labels are written.
    use_language(engine(), language_nomber);
    if (Upgrade_tuning* t = tuning()) t->InsertAllParametrs();
    InsertAllText();
}

void Garage_controller::ChangeVol() {
    if (!ui_settings_sound_slider) return;
    const Slider* slider = ui_settings_sound_slider->get_component<Slider>();
    if (!slider) return;
    // Only the number is taken and stored here; update() passes it on to the audio system.
    sound_volume = slider->value();
    write(prefs(), keys::GameSoundVolume, sound_volume);
}

void Garage_controller::button_privacy_policy() {
    click();
    const AppSettings* settings = engine().service<AppSettings>();
    DeviceServices* device = engine().service<DeviceServices>();
    if (!settings || !device || settings->privacy_policy_url.empty()) {
        log().line("privacy policy: no address set");
        return;
    }
    device->open_url(settings->privacy_policy_url);
}

// Buys one level of either upgrade. The level is a reference, so the member itself goes up, while
// the prices are copies: InsertAllText() overwrites the price fields with those of the next step.
void Garage_controller::upgrade(std::int32_t& level, std::int32_t money_price, std::int32_t parts_price, bool power) {
    click();
    // The top level has no next step; pressing it again buys nothing.
    if (level >= kMaxLevel) return;
    // Both prices must be covered before either counter is touched, so a purchase is never half
    // paid.
    if (moneys < money_price || gold_parts < parts_price) {
        button_shop_enter();
        return;
    }
    // Widened to 64 bits before the sign is turned, so the negation cannot overflow.
    moneys = add_to_counter(moneys, -std::int64_t{money_price});
    gold_parts = add_to_counter(gold_parts, -std::int64_t{parts_price});
    level += 1;
    PrefStore& store = prefs();
    write(store, power ? keys::power_engine_lvl_save : keys::maxspeed_lvl_save, level);
    write(store, keys::moneys_save, moneys);
    write(store, keys::goldparts_save, gold_parts);
    Upgrade_tuning* t = tuning();
    if (t) t->InsertAllParametrs();
    // Has to follow the raised level: it gives the car its new value and shows the price of the
    // step after this one.
    InsertAllText();
    if (t) t->DapCar();
}

void Garage_controller::button_upgrade_powerengine() {
    // The prices are those the last apply_row() left behind, so the screen must have been
    // refreshed for the current level first. Entering the garage does that, and so does each
    // purchase.
    upgrade(power_engine_lvl, current_cost_money_upgrade_powerengine, current_cost_goldparts_upgrade_powerengine, true);
}

void Garage_controller::button_upgrade_maxspeed() {
    upgrade(maxspeed_lvl, current_cost_money_upgrade_maxspeed, current_cost_goldparts_upgrade_maxspeed, false);
}

}  // namespace talmesa
