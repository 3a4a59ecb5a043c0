#pragma once
// The hint panel. Other behaviours raise hints through the three class-wide
// values rather than by calling it: set the number, then ask for it (and, to
// replace whatever is on screen, ask for a stop as well). The panel waits a
// second, chimes, shows the hint for ten seconds in the player's language and
// hides it.
#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UiText;

class UIGame_promt : public Component {
public:
    // A hint is requested and the panel has not taken it yet.
    static inline bool prompt_active = false;
    // Drop the hint on screen and any hint about to be shown.
    static inline bool prompt_stopactive = false;
    // Which hint, 0 to 7.
    static inline std::int32_t prompt_nomber = 0;

    // The hints by number.
    static constexpr std::int32_t kStartGame = 0;
    static constexpr std::int32_t kFirstNearCar = 1;
    static constexpr std::int32_t kSentenceBuyHouse = 2;
    static constexpr std::int32_t kPurchasedHouse1 = 3;
    static constexpr std::int32_t kPurchasedHouse2 = 4;
    static constexpr std::int32_t kPurchasedHouse3 = 5;
    static constexpr std::int32_t kLostMyCar = 6;
    // Why the car cannot be left here (a clearway), raised by the zone itself.
    static constexpr std::int32_t kNoExit = 7;

    static constexpr double kShowDelaySeconds = 1.0;
    static constexpr double kOnScreenSeconds = 10.0;

    // --- set when the scene is built ---
    // Carries the garage controller, whose language number picks the texts (1 Russian, else English).
    Handle<GameObject> garage_controller;
    Handle<GameObject> prompt_window;
    Handle<UiText> prompt_name_text;
    Handle<UiText> prompt_content_text;
    std::string prompt_startgame_ru_name, prompt_startgame_en_name;
    std::string prompt_startgame_ru_content, prompt_startgame_en_content;
    std::string prompt_first_nearcar_ru_name, prompt_first_nearcar_en_name;
    std::string prompt_first_nearcar_ru_content, prompt_first_nearcar_en_content;
    std::string prompt_sentence_buy_house_ru_name, prompt_sentence_buy_house_en_name;
    std::string prompt_sentence_buy_house_ru_content, prompt_sentence_buy_house_en_content;
    std::string prompt_lostmycar_ru_name, prompt_lostmycar_en_name;
    std::string prompt_lostmycar_ru_content, prompt_lostmycar_en_content;
    std::string prompt_noexit_ru_name, prompt_noexit_en_name;
    std::string prompt_noexit_ru_content, prompt_noexit_en_content;
    // One title for the three purchase hints, a body each.
    std::string prompt_purchasedhouse_ru_name, prompt_purchasedhouse_en_name;
    std::string prompt_purchasedhouse1_ru_content, prompt_purchasedhouse1_en_content;
    std::string prompt_purchasedhouse2_ru_content, prompt_purchasedhouse2_en_content;
    std::string prompt_purchasedhouse3_ru_content, prompt_purchasedhouse3_en_content;
    // Played on the panel object's sound source as a hint comes up.
    ClipPtr promptNotification;

    // --- its own ---
    // A hint is on screen or about to be.
    bool prompt_visible = false;

    void start() override;
    void update() override;

    // Fills the title and body for the current hint number; a number with no
    // hint leaves both as they were.
    void ChoosePrompt();

private:
    Routine promptActiveBegin();
    Routine promptActiveTimeToDestroy();
    void show_window(bool shown);
    bool russian() const;
};

}  // namespace talmesa
