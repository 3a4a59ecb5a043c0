/*
 * Runs the realtor who introduces the homes for sale, and restores the state of bought homes at
 * every load. awake copies the saved purchases to the garage controller and the scene; start then
 * either reveals the remaining homes and removes the realtor, if he was heard in an earlier run,
 * or hides them until ButtonUnderstand. That press reveals the homes, saves the fact and leaves
 * him standing until the camera has moved away. sentence_buy_house, 0 before and 1 after, keeps
 * his button from returning.
 */
#include "game/economy/houses_sentence_buy.hpp"

#include <array>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/house_sale.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"
#include "game/shared/game_language.hpp"
#include "game/shared/names.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

namespace {
void show(const Handle<GameObject>& o, bool shown) {
    if (o && o->active_self() != shown) o->set_active(shown);
}
// In house order, to match the flag, owned and for-sale arrays that awake walks with the same
// index.
constexpr std::array<FlagKey, 3> kOwned{keys::purchased_house1_save, keys::purchased_house2_save,
                                        keys::purchased_house3_save};
}  // namespace

float houses_sentence_buy::language() const {
    const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
    // Passes the garage's number on as it is, and gives 0 when there is no garage controller.
    return g ? g->language_nomber : 0.0f;
}

float houses_sentence_buy::camera_distance() const {
    if (!main_camera) return 1e9f;
    return glm::distance(transform().position(), main_camera->transform().position());
}

void houses_sentence_buy::awake() {
    // Runs at every load, heard or not, before any home for sale sets itself up.
    garage_controller = scene().find(names::garage_controller);
    Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
    // These stay null without a garage controller; the homes are still swapped below, and only the
    // income flags are skipped.
    bool* flags[] = {nullptr, nullptr, nullptr};
    if (g) {
        flags[0] = &g->add_money_forPurchaseHouse1;
        flags[1] = &g->add_money_forPurchaseHouse2;
        flags[2] = &g->add_money_forPurchaseHouse3;
    }
    const Handle<GameObject>* owned[] = {&purchased_house1, &purchased_house2, &purchased_house3};
    const Handle<GameObject>* for_sale[] = {&house_sale_01, &house_sale_02, &house_sale_03};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool bought = is_set(prefs(), kOwned[i]);
        // Written for unbought homes too, so the flag always follows the save and not whatever it
        // held before.
        if (flags[i]) *flags[i] = bought;
        show(*owned[i], bought);
        // A bought home loses its for-sale object here. Such an object may still be around when
        // start runs, which is why show_houses_for_sale tests destroy_pending.
        if (bought && *for_sale[i]) (*for_sale[i])->destroy();
    }
}

void houses_sentence_buy::show_houses_for_sale(bool shown) {
    for (const Handle<GameObject>* h : {&house_sale_01, &house_sale_02, &house_sale_03})
        if (*h && !(*h)->destroy_pending()) show(*h, shown);
}

void houses_sentence_buy::start() {
    PrefStore& store = prefs();
    sex_charact = read(store, keys::sexual_character);
    main_camera = scene().find(names::main_camera);
    player_name = read(store, keys::playername_save);
    UpdateInformation();
    // Heard in an earlier run. Setting sentence_buy_house to 1 makes on_trigger_stay return early
    // for as long as this object still exists.
    if (is_set(store, keys::sentence_buy_house_save)) {
        show_houses_for_sale(true);
        sentence_buy_house = 1;
        if (UI_game_buttonBuyHouse) UI_game_buttonBuyHouse->destroy();
        game_object().destroy();
    } else {
        show_houses_for_sale(false);
        sentence_buy_house = 0;
        dialog_stage = 0;
    }
    show(UI_game_buttonBuyHouse, false);
    start_routine(Check_player_distance());
}

void houses_sentence_buy::UpdateInformation() {
    const std::string_view code = language_code(language());
    // A language without a code leaves the texts as they are.
    if (code.empty()) return;
    const TextCatalogue& texts = TextCatalogue::of(engine());
    auto say = [&](const Handle<UiText>& label, std::string_view id) {
        if (label) label->set_text(texts.format_in(code, id, {{"name", player_name}}));
    };
    if (dialog_stage == 0) {
        // Any value other than 1 or 2 writes no greeting, and the panel then stays hidden as long
        // as the label is empty.
        if (sex_charact == 1) say(text_dialog, "houses.realtor.greeting.man");
        if (sex_charact == 2) say(text_dialog, "houses.realtor.greeting.woman");
    }
    if (dialog_stage == 1) say(text_dialog, "houses.realtor.map");
    // The name plates don't depend on the stage, so they are written again on every call.
    say(table_purchased_house_1, "houses.plate.house1");
    say(table_purchased_house_2, "houses.plate.house2");
    say(table_purchased_house_3, "houses.plate.house3");
}

Routine houses_sentence_buy::Check_player_distance() {
    while (true) {
        co_await wait(kDialogCheckSeconds);
        // A line not written yet (no character chosen for the greeting) shows no empty panel.
        const bool has_words = text_dialog && !text_dialog->text.empty();
        // Three things must hold together: a line to show, the camera close enough, and no
        // seller's panel up.
        show(UI_dealer_dialog, has_words && camera_distance() < kDialogDistance && !seller_speaking());
    }
}

// The sellers' panels stand where his does: at a home's door its seller has
// the word, and the realtor's parting line waits rather than lie over theirs.
bool houses_sentence_buy::seller_speaking() const {
    for (const Handle<GameObject>* h : {&house_sale_01, &house_sale_02, &house_sale_03}) {
        // Passes over homes that are gone or hidden, whose panels have no say here.
        if (!*h || !(*h)->active()) continue;
        const house_sale* sale = (*h)->get_component<house_sale>();
        if (sale && sale->UI_dealer_dialog && sale->UI_dealer_dialog->active_self()) return true;
    }
    return false;
}

void houses_sentence_buy::on_trigger_stay(GameObject& other) {
    if (!other.compare_tag(names::tag_player) || sentence_buy_house != 0) return;
    if (UI_game_buttonBuyHouse_text) {
        const float lang = language();
        // Stays empty for a language other than 0 or 1, and in Russian when sex_charact is neither
        // 1 nor 2. The caption is then left alone, but the button still comes up.
        std::string_view id;
        // The English answer is the same for both; the Russian one agrees with who answers.
        if (lang == 0.0f) id = "houses.realtor.answer.man";
        if (lang == 1.0f && sex_charact == 1) id = "houses.realtor.answer.man";
        if (lang == 1.0f && sex_charact == 2) id = "houses.realtor.answer.woman";
        if (!id.empty()) {
            const std::string_view caption = TextCatalogue::of(engine()).text_in(language_code(lang), id);
            // The stay call repeats while the player stands there, so the text is set only when it
            // differs.
            if (UI_game_buttonBuyHouse_text->text != caption) UI_game_buttonBuyHouse_text->set_text(std::string(caption));
        }
    }
    show(UI_game_buttonBuyHouse, true);
}

void houses_sentence_buy::on_trigger_exit(GameObject& other) {
    if (!other.compare_tag(names::tag_player)) return;
    show(UI_game_buttonBuyHouse, false);
}

void houses_sentence_buy::ButtonUnderstand() {
    // Heard already (a second press before the button went): nothing more to say.
    if (sentence_buy_house != 0) return;
    // Must come before UpdateInformation, which chooses between the greeting and the parting line
    // by this number.
    dialog_stage = 1;
    UpdateInformation();
    show_houses_for_sale(true);
    sentence_buy_house = 1;
    // Saved so that later loads take the first branch in start: homes shown, realtor removed.
    set_flag(prefs(), keys::sentence_buy_house_save);
    UIGame_promt::prompt_active = true;
    UIGame_promt::prompt_stopactive = true;
    UIGame_promt::prompt_nomber = UIGame_promt::kSentenceBuyHouse;
    // He stays after the press so that his parting line can be read, and goes once the camera is
    // beyond kRemoveDistance.
    start_routine(my_destroy());
    // Stays hidden, since sentence_buy_house is already 1 and on_trigger_stay no longer shows it.
    show(UI_game_buttonBuyHouse, false);
}

Routine houses_sentence_buy::my_destroy() {
    while (true) {
        co_await wait(kRemoveCheckSeconds);
        if (camera_distance() > kRemoveDistance) {
            if (UI_game_buttonBuyHouse) UI_game_buttonBuyHouse->destroy();
            game_object().destroy();
        }
    }
}

// The last distance check may have left the panel up, and nothing else in this class would take it
// down once he is gone.
void houses_sentence_buy::on_destroy() { show(UI_dealer_dialog, false); }

}  // namespace talmesa
