/*
 * Sells one home, chosen by count_this_house, and keeps the purchase in the saved preferences.
 * start removes the object if the home is already owned; otherwise a routine shows the seller's
 * panel by camera distance, and the trigger calls bring up the buy button. ButtonBuyHouse takes
 * the money, saves, swaps in the owned home and moves dialog_stage to kStageSold. The object then
 * stays to show its thanks until my_destroy finds the camera far enough away.
 */
#include "game/economy/house_sale.hpp"
#include "game/shared/counters.hpp"

#include <glm/glm.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/game_language.hpp"
#include "game/shared/names.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool shown) {
    // Touches the object only on a real change, as the trigger and distance checks ask for the
    // same state over and over.
    if (o && o->active_self() != shown) o->set_active(shown);
}
}  // namespace

const std::array<house_sale::HouseRow, 3> house_sale::kHouses{{
    {10000, keys::purchased_house1_save, "houses.sale.country", UIGame_promt::kPurchasedHouse1},
    {7000, keys::purchased_house2_save, "houses.sale.apartment", UIGame_promt::kPurchasedHouse2},
    {4000, keys::purchased_house3_save, "houses.sale.dorm", UIGame_promt::kPurchasedHouse3},
}};

const house_sale::HouseRow* house_sale::row(std::int32_t house) {
    // Null for anything outside 1 to 3. kStageSold is 4, so UpdateInformation gets no row after
    // the sale and goes on to the thanks.
    if (house < 1 || house > 3) return nullptr;
    return &kHouses[static_cast<std::size_t>(house - 1)];
}

std::string price_text(std::int32_t price, bool russian) {
    std::string digits = std::to_string(price);
    // Skips a minus sign, so that -100 doesn't come out with a separator straight after it.
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    const char* separator = russian ? "\u00A0" : ",";
    // Works from the right, so the positions still to be visited don't shift: 1234567 gets a
    // separator at 4, then at 1, and reads 1,234,567.
    for (std::size_t i = digits.size(); i > first + 3; i -= 3) digits.insert(i - 3, separator);
    return digits;
}

Handle<GameObject>& house_sale::owned_object() {
    // Any number other than 1 or 2 gives the third home; ButtonBuyHouse calls this only after row
    // has accepted the number.
    return count_this_house == 1 ? purchased_house1 : count_this_house == 2 ? purchased_house2 : purchased_house3;
}

float house_sale::language() const {
    const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
    // Russian for 1, English for anything else.
    return g && g->language_nomber == 1.0f ? 1.0f : 0.0f;
}

float house_sale::camera_distance() const {
    // With no camera the seller counts as out of reach: his panel stays hidden, and a sold home is
    // removed at the next check.
    if (!main_camera) return 1e9f;
    return glm::distance(transform().position(), main_camera->transform().position());
}

void house_sale::play(const ClipPtr& clip) {
    AudioSource* source = game_object().get_component<AudioSource>();
    if (!source || !clip) return;
    source->set_clip(clip);
    source->play();
}

void house_sale::start() {
    const HouseRow* mine = row(count_this_house);
    // In the owned case dialog_stage keeps its 0, for which UpdateInformation writes nothing while
    // the rest of start still runs.
    if (mine && is_set(prefs(), mine->owned)) {
        // Bought in an earlier run: the owned home stands here instead.
        if (UI_game_buttonBuyHouse) UI_game_buttonBuyHouse->destroy();
        game_object().destroy();
    } else {
        dialog_stage = count_this_house;
    }
    garage_controller = scene().find(names::garage_controller);
    main_camera = scene().find(names::main_camera);
    // Has to be read before UpdateInformation, which puts the name into the seller's line.
    player_name = read(prefs(), keys::playername_save);
    show(UI_game_buttonBuyHouse, false);
    UpdateInformation();
    start_routine(Check_player_distance());
}

void house_sale::UpdateInformation() {
    if (!text_dialog) return;
    const HouseRow* mine = row(dialog_stage);
    std::string_view id;
    if (mine)
        id = mine->sale_line;
    else if (dialog_stage == kStageSold)
        id = "houses.sale.thanks";
    else
        return;
    const TextCatalogue& texts = TextCatalogue::of(engine());
    text_dialog->set_text(texts.format_in(language_code(language()), id, {{"name", player_name}}));
}

Routine house_sale::Check_player_distance() {
    while (true) {
        co_await wait(kDialogCheckSeconds);
        // A line not written yet (no character chosen for the greeting) shows no empty panel.
        const bool has_words = text_dialog && !text_dialog->text.empty();
        show(UI_dealer_dialog, has_words && camera_distance() < kDialogDistance);
    }
}

void house_sale::on_trigger_stay(GameObject& other) {
    if (!other.compare_tag(names::tag_player)) return;
    const HouseRow* mine = row(count_this_house);
    // A home already marked for destruction must not bring the button back up.
    if (!mine || game_object().destroy_pending()) return;
    if (UI_game_buttonBuyHouse_text) {
        use_language(engine(), language());
        const TextCatalogue& texts = TextCatalogue::of(engine());
        if (Garage_controller::moneys >= mine->price) {
            // The price never changes: written out once a language.
            if (caption_price_.empty() || caption_price_language_ != language()) {
                // Formatted again only when the language changes; the starting -1 matches neither
                // 0 nor 1, so the first pass always fills it in.
                caption_price_ = price_text(mine->price, language() == 1.0f);
                caption_price_language_ = language();
            }
            texts.format_to(caption_, "houses.buy.price", {{"price", caption_price_}});
        } else {
            texts.format_to(caption_, "houses.buy.short", {});
        }
        if (UI_game_buttonBuyHouse_text->text != caption_) UI_game_buttonBuyHouse_text->set_text(caption_);
    }
    show(UI_game_buttonBuyHouse, true);
}

void house_sale::on_trigger_exit(GameObject& other) {
    if (!other.compare_tag(names::tag_player)) return;
    show(UI_game_buttonBuyHouse, false);
}

void house_sale::ButtonBuyHouse() {
    const HouseRow* mine = row(count_this_house);
    // Pressed again after the sale (a second finger on the button): nothing more to buy.
    if (!mine || dialog_stage == kStageSold) return;
    if (Garage_controller::moneys < mine->price) {
        // Short of money: the garage opens on its shop, where money is earned
        // with an advert or got for gold parts, as for any purchase the
        // player cannot pay for. Nothing of the house changes.
        if (Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr) {
            g->button_garage_enter();
            g->button_shop_enter();
        } else {
            play(click);
        }
        return;
    }
    PrefStore& store = prefs();
    // The running total and the saved one change together: with 12000 in hand, the 10000 home
    // leaves 2000 in both.
    Garage_controller::moneys = add_to_counter(Garage_controller::moneys, -std::int64_t{mine->price});
    write(store, keys::moneys_save, Garage_controller::moneys);
    // The flag that start reads on the next run to remove the home for sale.
    set_flag(store, mine->owned);
    if (Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr) {
        // Same order as kHouses. The index below stays within 0 to 2 because row has already
        // turned down other house numbers.
        bool* flags[] = {&g->add_money_forPurchaseHouse1, &g->add_money_forPurchaseHouse2,
                         &g->add_money_forPurchaseHouse3};
        *flags[count_this_house - 1] = true;
    }
    show(owned_object(), true);
    // Set before UpdateInformation, which picks the line by it, and also what makes a second press
    // return early.
    dialog_stage = kStageSold;
    UpdateInformation();
    play(buy_house);
    // Switched off before the button is hidden, so that a player still standing in this box
    // doesn't bring the button up again.
    if (BoxCollider* box = game_object().get_component<BoxCollider>()) box->set_enabled(false);
    show(mission_round, false);
    show(UI_game_buttonBuyHouse, false);
    // The seller is not removed at once: his thanks stay readable until the camera is more than 40
    // units away, looked at every 2.5 seconds.
    start_routine(my_destroy());
    UIGame_promt::prompt_active = true;
    UIGame_promt::prompt_stopactive = true;
    UIGame_promt::prompt_nomber = mine->prompt;
}

Routine house_sale::my_destroy() {
    while (true) {
        co_await wait(kRemoveCheckSeconds);
        if (camera_distance() > kRemoveDistance) {
            if (UI_game_buttonBuyHouse) UI_game_buttonBuyHouse->destroy();
            game_object().destroy();
        }
    }
}

void house_sale::on_destroy() {
    // The seller's panel lives on the screen layer: it must not outlast the seller.
    show(UI_dealer_dialog, false);
}

}  // namespace talmesa
