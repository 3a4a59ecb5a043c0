/*
 * Turns the player's tuning choices into what both cars and the tuning screen show. The stored
 * choices and flags are loaded into fields first, and everything after that works from the fields:
 * the Assign methods put them on materials, models and physics wheels, and the refresh redraws the
 * whole screen. A button press settles the price, plays a sound, sets the field, stores it,
 * applies it and ends in after_change(), which must come last because it draws what was set
 * before. Wheels have no Assign method, as the refresh itself swaps them. The balance is the
 * garage controller's static moneys, so both components spend from one purse.
 */
#include "game/garage/Upgrade_tuning.hpp"

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/DisplayCarStand.hpp"
#include "game/garage/Garage_controller.hpp"
#include "kits/vehicle/car_wheel.hpp"

namespace talmesa {

namespace {

void show(const Handle<GameObject>& o, bool on) {
    if (o) o->set_active(on);
}
void set_text(const Handle<UiText>& t, const std::string& s) {
    if (t) t->set_text(s);
}
// There is no bounds check: number must lie in 1..N, since 0 would become a huge index. Callers
// loop over the valid range or bring the number into it first.
template <class T, std::size_t N>
const T& at(const std::array<T, N>& a, int number) {  // option numbers count from 1
    return a[static_cast<std::size_t>(number - 1)];
}

// The closed tabs are dimmed to half brightness but keep alpha 1, so they do not turn see-through.
constexpr glm::vec4 kTabOn{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kTabOff{0.5f, 0.5f, 0.5f, 1.0f};

// How far the display car turns from its rest heading for each page, so the
// part on it faces the garage camera: the side for wheels and suspension,
// the windows from three quarters, the boot for spoilers.
constexpr std::array<float, Upgrade_tuning::kPages> kPageTurn{-60.0f, 0.0f, -35.0f, -60.0f, -140.0f};

}  // namespace

// --- flags by option ---

bool Upgrade_tuning::wheel_locked(int set) const {
    switch (set) {
        case 3: return unlock_wheel3;
        case 4: return unlock_wheel4;
        case 5: return unlock_wheel5;
        default: return false;
    }
}

bool Upgrade_tuning::wheel_owned(int set) const {
    switch (set) {
        case 1: return true;
        case 2: return wheel2_purchased;
        case 3: return wheel3_purchased;
        case 4: return wheel4_purchased;
        case 5: return wheel5_purchased;
        default: return false;
    }
}

// Choices run one ahead of the spoiler numbers in the flags, because choice 1 is no spoiler:
// choice 3 reads unlock_spoiler2.
bool Upgrade_tuning::spoiler_locked(int choice) const {
    switch (choice) {
        case 3: return unlock_spoiler2;
        case 4: return unlock_spoiler3;
        default: return false;
    }
}

bool Upgrade_tuning::spoiler_owned(int choice) const {
    switch (choice) {
        case 1: return true;
        case 2: return spoiler1_purchased;
        case 3: return spoiler2_purchased;
        case 4: return spoiler3_purchased;
        default: return false;
    }
}

// --- creation ---

void Upgrade_tuning::awake() {
    // All fields are filled before the first call below, because the refresh and the Assign
    // methods read the fields and not the store.
    const PrefStore& store = prefs();
    my_wheels = read(store, keys::my_wheels_save);
    my_color = read(store, keys::my_color_save);
    random_color_r = read(store, keys::random_color_r_save);
    random_color_g = read(store, keys::random_color_g_save);
    random_color_b = read(store, keys::random_color_b_save);
    my_suspension = read(store, keys::my_suspension_save);
    my_tinted = read(store, keys::my_tinted_save);
    my_spoiler = read(store, keys::my_spoiler_save);

    // The store records that a part is unlocked, while these fields are true as long as it is
    // still locked, hence the negation. The purchased flags further down keep the stored sense.
    unlock_wheel3 = !is_set(store, keys::unlock_wheel3_save);
    unlock_wheel4 = !is_set(store, keys::unlock_wheel4_save);
    unlock_wheel5 = !is_set(store, keys::unlock_wheel5_save);
    unlock_spoiler2 = !is_set(store, keys::unlock_spoiler2_save);
    unlock_spoiler3 = !is_set(store, keys::unlock_spoiler3_save);
    wheel2_purchased = is_set(store, keys::wheel2_purchased_save);
    wheel3_purchased = is_set(store, keys::wheel3_purchased_save);
    wheel4_purchased = is_set(store, keys::wheel4_purchased_save);
    wheel5_purchased = is_set(store, keys::wheel5_purchased_save);
    spoiler1_purchased = is_set(store, keys::spoiler1_purchased_save);
    spoiler2_purchased = is_set(store, keys::spoiler2_purchased_save);
    spoiler3_purchased = is_set(store, keys::spoiler3_purchased_save);

    // The search has to come before AssignSuspension(), which sets the travel through the handles
    // found there. The other way round it would meet four empty handles, skip them all, and the
    // car in the city would keep its old height.
    InsertAllParametrs();
    SearchWheelsCollidersOnScene();
    AssignColor();
    AssignTinted();
    AssignSuspension();
    AssignSpoiler();
}

void Upgrade_tuning::start() {
    // However often it hopped last time, the display car starts on its spot.
    if (garage_car) {
        if (DisplayCarStand* stand = garage_car_stand.get()) {
            // The stand takes the rest spot together with the car's present yaw, the heading from
            // which the page turns are measured. Without a stand the car is only placed and its
            // heading is left alone.
            stand->set_rest(garage_car_start_position, garage_car->transform().local_euler_angles().y);
        } else {
            garage_car->transform().set_local_position(garage_car_start_position);
        }
    }
    // Option 1 is free, so both loops begin at 2. These prices differ by option and are written
    // once, here; the single prices for paint, tint and suspension are written by each refresh
    // instead.
    for (int set = 2; set <= kWheelSets; ++set) set_text(at(text_cost_moneys_wheel, set), std::to_string(at(cost_wheel, set)));
    for (int choice = 2; choice <= kSpoilerChoices; ++choice)
        set_text(at(text_cost_moneys_spoiler, choice), std::to_string(at(cost_spoiler, choice)));
}

void Upgrade_tuning::SearchWheelsCollidersOnScene() {
    // Without a car the four handles keep what they had, and AssignSuspension() skips those that
    // are empty. The names below must match the wheel objects on the player's car.
    if (!main_game_car) return;
    auto find = [&](std::string_view name) { return Handle<GameObject>(main_game_car->child(name)); };
    game_car_wheel_FR_collider = find("wheel_FRWheelCollider");
    game_car_wheel_FL_collider = find("wheel_FLWheelCollider");
    game_car_wheel_BR_collider = find("wheel_BRWheelCollider");
    game_car_wheel_BL_collider = find("wheel_BLWheelCollider");
}

// --- the refresh ---

void Upgrade_tuning::InsertAllParametrs() {
    // 1. Language.
    const Garage_controller* g = garage();
    // Only exactly 1.0 selects Russian. Any other number, or no controller on this object, gives
    // English.
    const bool ru = g && g->language_nomber == 1.0f;
    select_text_multilang = ru ? select_text_rus : select_text_eng;
    set_text(text_spoiler_select[0], ru ? nospoiler_text_rus : nospoiler_text_eng);
    for (const Handle<UiText>& hint : text_locked_hints) set_text(hint, ru ? locked_text_rus : locked_text_eng);

    // 2. The fitted wheel set, on both cars; the only place wheels change.
    if (my_wheels >= 1 && my_wheels <= kWheelSets) {
        // Each pass sets both states, so the old set goes off in the same loop that puts the new
        // one on. With my_wheels = 3, set 3 gets its wheels and tick and loses its button, and the
        // other four the reverse. A number outside 1..5 skips the block and leaves everything as
        // it was.
        for (int set = 1; set <= kWheelSets; ++set) {
            const bool fitted = set == my_wheels;
            for (const Handle<GameObject>& corner : at(game_wheel, set)) show(corner, fitted);
            show(at(garage_group_wheels, set), fitted);
            show(at(Button_select_wheel, set), !fitted);
            show(at(Image_ok_corner_wheel, set), fitted);
        }
    }
    // 3. Wheel locks.
    for (int set = 3; set <= kWheelSets; ++set) {
        const bool locked = wheel_locked(set);
        show(at(Image_block_corner_wheel, set), locked);
        // This must follow step 2, which shows the button of each set that is not fitted. With set
        // 2 fitted and set 4 locked, step 2 turns button 4 on and this line turns it off again.
        // The hidden button is what holds a locked set back, since buy_once() looks only at the
        // purchased flag.
        if (locked) show(at(Button_select_wheel, set), false);
    }
    // 4. Wheel captions and prices.
    set_text(at(text_wheel_select, 1), select_text_multilang);
    for (int set = 2; set <= kWheelSets; ++set) {
        const bool owned = wheel_owned(set);
        // The price panel and the select caption take turns: a set not yet bought shows its price
        // and an empty caption, a bought one the caption alone.
        show(at(panel_cost_in_wheel, set), !owned);
        set_text(at(text_wheel_select, set), owned ? select_text_multilang : std::string());
    }

    // 5. Paints: the random paint has no tick and its button always shows.
    if (my_color >= 1 && my_color <= kRandomPaint) {
        // When my_color is 5 no number in this loop matches, so all four plain paints show their
        // buttons and none has a tick.
        for (int paint = 1; paint <= kPaints; ++paint) {
            show(at(Button_select_color, paint), paint != my_color);
            show(at(Image_ok_corner_color, paint), paint == my_color);
        }
        // It stays on even while the random paint is worn, so that another press can roll a new
        // colour.
        show(Button_select_colorrandom, true);
    }
    const std::string paint_price = std::to_string(cost_all_colors);
    for (const Handle<UiText>& t : text_cost_moneys_color) set_text(t, paint_price);
    set_text(text_cost_moneys_colorrandom, paint_price);

    // 6. Tints.
    if (my_tinted >= 1 && my_tinted <= kTints) {
        for (int tint = 1; tint <= kTints; ++tint) {
            show(at(Button_select_tinted, tint), tint != my_tinted);
            show(at(Image_ok_corner_tinted, tint), tint == my_tinted);
        }
    }
    const std::string tint_price = std::to_string(cost_all_tinted);
    for (const Handle<UiText>& t : text_cost_moneys_tinted) set_text(t, tint_price);

    // 7. Suspension.
    if (my_suspension >= 1 && my_suspension <= kSuspensions) {
        for (int setting = 1; setting <= kSuspensions; ++setting) {
            show(at(Button_select_suspens, setting), setting != my_suspension);
            show(at(Image_ok_corner_suspens, setting), setting == my_suspension);
        }
    }
    const std::string suspension_price = std::to_string(cost_all_suspens);
    for (const Handle<UiText>& t : text_cost_moneys_suspens) set_text(t, suspension_price);

    // 8. Spoilers.
    if (my_spoiler >= 1 && my_spoiler <= kSpoilerChoices) {
        // Only buttons and ticks follow the choice here. The models are switched by
        // AssignSpoiler(), so a spoiler change needs both calls, where a wheel change needs just
        // this refresh.
        for (int choice = 1; choice <= kSpoilerChoices; ++choice) {
            show(at(Button_select_spoiler, choice), choice != my_spoiler);
            show(at(Image_ok_corner_spoiler, choice), choice == my_spoiler);
        }
    }
    // 9. Spoiler locks, after the choice: a locked part's button stays hidden.
    for (int choice = 3; choice <= kSpoilerChoices; ++choice) {
        const bool locked = spoiler_locked(choice);
        show(at(Image_block_corner_spoiler, choice), locked);
        if (locked) show(at(Button_select_spoiler, choice), false);
    }
    // 10. Spoiler captions and prices.
    for (int choice = 2; choice <= kSpoilerChoices; ++choice) {
        const bool owned = spoiler_owned(choice);
        show(at(panel_cost_in_spoiler, choice), !owned);
        set_text(at(text_spoiler_select, choice), owned ? select_text_multilang : std::string());
    }
}

// --- putting the choices on the cars ---

void Upgrade_tuning::AssignColor() {
    // Brought into range in the field only; the store keeps what it has.
    if (my_color <= 0) my_color = 1;
    if (my_color >= 6) my_color = kRandomPaint;
    // The range is settled before this return, so my_color is usable as an index even without a
    // material. A stored 9 becomes 5, the random paint, and a stored 0 becomes 1.
    if (!car_body) return;
    if (my_color == kRandomPaint) {
        // The components are whole numbers from 0 to 99, so a roll of 37 gives 0.37 and no channel
        // quite reaches 1. Both cars share the material, so this one write paints them both.
        car_body->color = {random_color_r / 100.0f, random_color_g / 100.0f, random_color_b / 100.0f, 1.0f};
    } else {
        car_body->color = at(car_color, my_color);
    }
}

void Upgrade_tuning::AssignTinted() {
    if (my_tinted <= 0) my_tinted = 1;
    if (my_tinted >= 4) my_tinted = kTints;
    // The glass is black and only its alpha changes, so a higher alpha means a darker window. A
    // stored 7 is first brought to 3 and then gives 0.9.
    if (car_glass) car_glass->color = {0.0f, 0.0f, 0.0f, at(kTintAlpha, my_tinted)};
}

void Upgrade_tuning::AssignSuspension() {
    if (my_suspension <= 0) my_suspension = 1;
    if (my_suspension > kSuspensions) my_suspension = kSuspensions;
    // The display body is moved outright: choice 2 puts it at 0.825, which is 0.179 below neutral,
    // and choice 3 at 1.1, which is 0.096 above.
    if (garage_car_body) garage_car_body->transform().set_local_position(at(kDisplayBodyPosition, my_suspension));
    // The car in the city rides on its springs: a longer travel lifts it.
    const float travel = at(kSuspensionTravel, my_suspension);
    for (const Handle<GameObject>& w : wheel_colliders()) {
        // A missing wheel, or one without a CarWheel, is passed over so that the others still get
        // the new travel.
        if (!w) continue;
        if (CarWheel* wheel = w->get_component<CarWheel>()) wheel->suspension_travel = travel;
    }
}

void Upgrade_tuning::AssignSpoiler() {
    if (my_spoiler <= 0) my_spoiler = 1;
    if (my_spoiler >= 5) my_spoiler = kSpoilerChoices;
    for (int spoiler = 1; spoiler <= kSpoilers; ++spoiler) {
        // Spoiler 2 belongs to choice 3, so my_spoiler = 3 shows it on both cars and hides the
        // other two. With my_spoiler = 1 nothing matches and both cars go bare.
        const bool fitted = spoiler + 1 == my_spoiler;
        show(at(game_car_spoiler, spoiler), fitted);
        show(at(garage_car_spoiler, spoiler), fitted);
    }
}

void Upgrade_tuning::DapCar() {
    if (!garage_car) return;
    // The lift is added to the present height and not to the rest height, so a second change made
    // before the car has come down raises it further: from -1.5 to -1.3, then to -1.1.
    garage_car->transform().set_local_position(garage_car->transform().local_position() + glm::vec3(0.0f, kDapHeight, 0.0f));
}

// --- the tabs ---

void Upgrade_tuning::open_page(Page page) {
    play(click_sound);
    // The value of page serves as the index into these three arrays and into kPageTurn, so all
    // four must keep the order of the Page enum.
    const std::array<Handle<GameObject>, kPages> pages{Panel_wheelpanels, Panel_colorpanels, Panel_tintedpanels,
                                                        Panel_suspenspanels, Panel_spoilerpanels};
    const std::array<Handle<UiImage>, kPages> icons{icon_wheel_select, icon_color_select, icon_tinted_select,
                                                     icon_suspens_select, icon_spoiler_select};
    const std::array<Handle<UiText>, kPages> captions{text_change_wheels, text_change_color, text_change_tinted,
                                                       text_change_suspens, text_change_spoiler};
    const auto open = static_cast<std::size_t>(page);
    for (std::size_t i = 0; i < kPages; ++i) show(pages[i], i == open);
    for (std::size_t i = 0; i < kPages; ++i) {
        const glm::vec4 shade = i == open ? kTabOn : kTabOff;
        if (icons[i]) icons[i]->color = shade;
        if (captions[i]) captions[i]->color = shade;
    }
    face(page);
    InsertAllParametrs();
    if (Garage_controller* g = garage()) g->InsertAllText();
}

void Upgrade_tuning::face(Page page) {
    // Without a stand the page still opens and the car simply does not turn.
    if (DisplayCarStand* stand = garage_car_stand.get()) stand->turn_to(kPageTurn[static_cast<std::size_t>(page)]);
}

void Upgrade_tuning::button_select_menu_changewheels() { open_page(Page::wheels); }
void Upgrade_tuning::button_select_menu_changecolors() { open_page(Page::colors); }
void Upgrade_tuning::button_select_menu_changetinted() { open_page(Page::tinted); }
void Upgrade_tuning::button_select_menu_changesuspens() { open_page(Page::suspens); }
void Upgrade_tuning::button_select_menu_changespoiler() { open_page(Page::spoiler); }

// --- the options ---

Garage_controller* Upgrade_tuning::garage() { return game_object().get_component<Garage_controller>(); }

void Upgrade_tuning::play(const ClipPtr& clip) {
    AudioSource* source = game_object().get_component<AudioSource>();
    // All sounds share one source, so a new clip takes the place of the last. A missing source or
    // clip only means silence, and the caller carries on.
    if (!source || !clip) return;
    source->set_clip(clip);
    source->play();
}

// Call this once the choice and its purchased flag are set. For wheels it is also the step that
// fits them.
void Upgrade_tuning::after_change() {
    DapCar();
    InsertAllParametrs();
    if (Garage_controller* g = garage()) g->InsertAllText();
}

// The two references point at this object's own fields, so the refresh at the end sees the new
// values. For example, set 3 costs 900: with 1000 in hand the first press leaves 100, records the
// purchase and fits the set, and later presses skip the payment and only refit it.
void Upgrade_tuning::buy_once(bool& purchased, FlagKey purchased_key, std::int32_t price, std::int32_t& choice,
                              IntKey choice_key, int value, bool spoiler) {
    const ClipPtr* sound = &install_sound;
    if (!purchased) {
        // An exact balance is enough. With 850 against 900 the shop opens and the method returns
        // before any field, sound or stored value changes.
        if (Garage_controller::moneys < price) {
            if (Garage_controller* g = garage()) g->button_shop_enter();
            return;
        }
        Garage_controller::moneys -= price;
        write(prefs(), keys::moneys_save, Garage_controller::moneys);
        // The field serves the refresh below, and the stored flag serves the next awake().
        purchased = true;
        set_flag(prefs(), purchased_key);
        sound = &purchased_sound;
    }
    play(*sound);
    choice = value;
    write(prefs(), choice_key, value);
    if (spoiler) AssignSpoiler();
    after_change();
}

// Callers must return at once on false, when nothing has been taken and the shop has been opened.
// Ownership plays no part here, so picking the paint already worn is charged again.
bool Upgrade_tuning::pay(std::int32_t price) {
    if (Garage_controller::moneys < price) {
        if (Garage_controller* g = garage()) g->button_shop_enter();
        return false;
    }
    Garage_controller::moneys -= price;
    write(prefs(), keys::moneys_save, Garage_controller::moneys);
    return true;
}

void Upgrade_tuning::button_select_wheel_01() {
    // Set 1 is free and always owned, so it goes around buy_once() and touches neither the balance
    // nor a flag.
    play(install_sound);
    my_wheels = 1;
    write(prefs(), keys::my_wheels_save, 1);
    after_change();
}
void Upgrade_tuning::button_select_wheel_02() {
    // Prices are indexed from 0 and sets from 1, so index 1 holds the price of set 2, which is
    // 600.
    buy_once(wheel2_purchased, keys::wheel2_purchased_save, cost_wheel[1], my_wheels, keys::my_wheels_save, 2, false);
}
void Upgrade_tuning::button_select_wheel_03() {
    buy_once(wheel3_purchased, keys::wheel3_purchased_save, cost_wheel[2], my_wheels, keys::my_wheels_save, 3, false);
}
void Upgrade_tuning::button_select_wheel_04() {
    buy_once(wheel4_purchased, keys::wheel4_purchased_save, cost_wheel[3], my_wheels, keys::my_wheels_save, 4, false);
}
void Upgrade_tuning::button_select_wheel_05() {
    buy_once(wheel5_purchased, keys::wheel5_purchased_save, cost_wheel[4], my_wheels, keys::my_wheels_save, 5, false);
}

void Upgrade_tuning::button_select_no_spoiler() {
    play(install_sound);
    my_spoiler = 1;
    write(prefs(), keys::my_spoiler_save, 1);
    AssignSpoiler();
    after_change();
}
void Upgrade_tuning::button_select_spoiler_1() {
    // Spoiler 1 is stored as choice 2, and its price, 500, sits at index 1.
    buy_once(spoiler1_purchased, keys::spoiler1_purchased_save, cost_spoiler[1], my_spoiler, keys::my_spoiler_save, 2,
             true);
}
void Upgrade_tuning::button_select_spoiler_2() {
    buy_once(spoiler2_purchased, keys::spoiler2_purchased_save, cost_spoiler[2], my_spoiler, keys::my_spoiler_save, 3,
             true);
}
void Upgrade_tuning::button_select_spoiler_3() {
    buy_once(spoiler3_purchased, keys::spoiler3_purchased_save, cost_spoiler[3], my_spoiler, keys::my_spoiler_save, 4,
             true);
}

void Upgrade_tuning::button_select_color(int nomber_color) {
    if (!pay(cost_all_colors)) return;
    play(painting_sound);
    if (nomber_color == kRandomPaint) {
        // Whole numbers 0..99, stored as floats, so the same colour comes back.
        random_color_r = static_cast<float>(random().range(0, 100));
        random_color_g = static_cast<float>(random().range(0, 100));
        random_color_b = static_cast<float>(random().range(0, 100));
        // The mix is stored next to the choice so that awake() can bring the same colour back. A
        // plain paint leaves the last mix in place.
        write(prefs(), keys::random_color_r_save, random_color_r);
        write(prefs(), keys::random_color_g_save, random_color_g);
        write(prefs(), keys::random_color_b_save, random_color_b);
    }
    my_color = nomber_color;
    write(prefs(), keys::my_color_save, nomber_color);
    // It reads the three components, so it has to come after the roll.
    AssignColor();
    after_change();
}

void Upgrade_tuning::button_select_tinted(int nomber_tinted) {
    if (!pay(cost_all_tinted)) return;
    play(click_sound);
    my_tinted = nomber_tinted;
    write(prefs(), keys::my_tinted_save, nomber_tinted);
    AssignTinted();
    after_change();
}

void Upgrade_tuning::button_select_suspension(int nomber_suspens) {
    if (!pay(cost_all_suspens)) return;
    play(install_sound);
    my_suspension = nomber_suspens;
    write(prefs(), keys::my_suspension_save, nomber_suspens);
    // This moves the display body and also resets the travel of the wheels found on the player's
    // car.
    AssignSuspension();
    after_change();
}

}  // namespace talmesa
