/*
 * Shows one hint at a time in a window, after a short delay and for a fixed time. Other code asks
 * for a hint by setting prompt_nomber and prompt_active; update takes the request and starts
 * promptActiveBegin, which plays the sound, opens the window, fills in the text and hands over to
 * promptActiveTimeToDestroy. prompt_visible stays set through the delay and the display, and holds
 * back the next request until the window closes.
 */
#include "game/prompts/UIGame_promt.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"

namespace talmesa {

void UIGame_promt::show_window(bool shown) {
    if (prompt_window && prompt_window->active_self() != shown) prompt_window->set_active(shown);
}

// The language comes from the garage controller; when that is unset or lacks its component, the
// hints are in English.
bool UIGame_promt::russian() const {
    if (!garage_controller) return false;
    const Garage_controller* garage = garage_controller->get_component<Garage_controller>();
    return garage && garage->language_nomber == 1.0f;
}

void UIGame_promt::start() {
    show_window(false);
    // The request field belongs to the class and outlives a scene, so an old request is dropped
    // here.
    prompt_active = false;
    prompt_visible = false;
}

void UIGame_promt::update() {
    // The stop is handled before the request, so a new hint set in the same frame starts at once.
    // Ending the routines matters as much as hiding the window: the old timer would otherwise
    // close the new hint early.
    if (prompt_stopactive) {
        stop_all_routines();
        prompt_visible = false;
        show_window(false);
        prompt_stopactive = false;
    }
    // A request made now is kept, since prompt_active is not cleared. There is only one
    // prompt_nomber, so of several waiting requests the last one is shown.
    if (prompt_visible) return;
    if (!prompt_active) {
        show_window(false);
        return;
    }
    start_routine(promptActiveBegin());
    prompt_visible = true;
    prompt_active = false;
}

Routine UIGame_promt::promptActiveBegin() {
    co_await wait(kShowDelaySeconds);
    if (AudioSource* source = game_object().get_component<AudioSource>(); source && promptNotification) {
        source->set_clip(promptNotification);
        source->play();
    }
    show_window(true);
    // The number is read after the delay, so a change made during the wait decides which text
    // appears.
    ChoosePrompt();
    start_routine(promptActiveTimeToDestroy());
}

Routine UIGame_promt::promptActiveTimeToDestroy() {
    co_await wait(kOnScreenSeconds);
    prompt_visible = false;
    show_window(false);
}

// Picks the title and text for the current number and language; the three purchased-house hints
// share one title. An unknown number leaves the previous texts in place.
void UIGame_promt::ChoosePrompt() {
    const bool ru = russian();
    const std::string* name = nullptr;
    const std::string* content = nullptr;
    auto pick = [ru](const std::string& russian_text, const std::string& english_text) {
        return ru ? &russian_text : &english_text;
    };
    switch (prompt_nomber) {
        case kStartGame:
            name = pick(prompt_startgame_ru_name, prompt_startgame_en_name);
            content = pick(prompt_startgame_ru_content, prompt_startgame_en_content);
            break;
        case kFirstNearCar:
            name = pick(prompt_first_nearcar_ru_name, prompt_first_nearcar_en_name);
            content = pick(prompt_first_nearcar_ru_content, prompt_first_nearcar_en_content);
            break;
        case kSentenceBuyHouse:
            name = pick(prompt_sentence_buy_house_ru_name, prompt_sentence_buy_house_en_name);
            content = pick(prompt_sentence_buy_house_ru_content, prompt_sentence_buy_house_en_content);
            break;
        case kPurchasedHouse1:
            name = pick(prompt_purchasedhouse_ru_name, prompt_purchasedhouse_en_name);
            content = pick(prompt_purchasedhouse1_ru_content, prompt_purchasedhouse1_en_content);
            break;
        case kPurchasedHouse2:
            name = pick(prompt_purchasedhouse_ru_name, prompt_purchasedhouse_en_name);
            content = pick(prompt_purchasedhouse2_ru_content, prompt_purchasedhouse2_en_content);
            break;
        case kPurchasedHouse3:
            name = pick(prompt_purchasedhouse_ru_name, prompt_purchasedhouse_en_name);
            content = pick(prompt_purchasedhouse3_ru_content, prompt_purchasedhouse3_en_content);
            break;
        case kLostMyCar:
            name = pick(prompt_lostmycar_ru_name, prompt_lostmycar_en_name);
            content = pick(prompt_lostmycar_ru_content, prompt_lostmycar_en_content);
            break;
        case kNoExit:
            name = pick(prompt_noexit_ru_name, prompt_noexit_en_name);
            content = pick(prompt_noexit_ru_content, prompt_noexit_en_content);
            break;
        default:
            return;
    }
    // Each case above sets both pointers and the default returns, so neither is null here.
    if (prompt_name_text) prompt_name_text->set_text(*name);
    if (prompt_content_text) prompt_content_text->set_text(*content);
}

}  // namespace talmesa
