#pragma once
// A home for sale: its seller speaks as the player draws near, the buy button
// comes up while the player stands at the door on foot, and buying it takes
// the price, keeps the purchase, swaps in the owned home, and starts its
// income on the garage controller.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

class UiText;

class house_sale : public Component {
public:
    // What each home costs and which keys, texts and hint are its own.
    struct HouseRow {
        std::int32_t price;
        FlagKey owned;
        std::string_view sale_line;  // the seller's offer, a text id
        std::int32_t prompt;         // the hint about the purchase
    };
    static const std::array<HouseRow, 3> kHouses;
    static const HouseRow* row(std::int32_t house);
    // The seller's line shows while the camera is nearer than this...
    static constexpr float kDialogDistance = 20.0f;
    // ... and once sold, the home for sale goes when the camera is farther than this.
    static constexpr float kRemoveDistance = 40.0f;
    static constexpr double kDialogCheckSeconds = 0.5;
    static constexpr double kRemoveCheckSeconds = 2.5;
    static constexpr std::int32_t kStageSold = 4;

    // --- set when the scene is built ---
    Handle<GameObject> UI_dealer_dialog;
    Handle<GameObject> UI_game_buttonBuyHouse;  // its press is bound to ButtonBuyHouse
    Handle<GameObject> mission_round;
    std::int32_t count_this_house = 1;
    Handle<UiText> text_dialog;
    Handle<UiText> UI_game_buttonBuyHouse_text;
    Handle<GameObject> purchased_house1, purchased_house2, purchased_house3;
    ClipPtr click;
    ClipPtr buy_house;

    // --- its own ---
    Handle<GameObject> garage_controller;
    Handle<GameObject> main_camera;
    std::string player_name;
    // The house number while for sale, 4 once bought.
    std::int32_t dialog_stage = 0;

    void start() override;
    void on_trigger_stay(GameObject& other) override;
    void on_trigger_exit(GameObject& other) override;
    void on_destroy() override;

    void ButtonBuyHouse();
    void UpdateInformation();

private:
    Routine Check_player_distance();
    Routine my_destroy();
    float camera_distance() const;
    float language() const;
    void play(const ClipPtr& clip);
    Handle<GameObject>& owned_object();

    // Reused, so the caption costs nothing while the player stands there.
    std::string caption_;
    std::string caption_price_;
    float caption_price_language_ = -1.0f;  // the language caption_price_ is written in
};

// A price as the captions write it: 10,000 in English, 10 000 (a no-break
// space) in Russian, where a comma is the decimal point.
std::string price_text(std::int32_t price, bool russian = false);

}  // namespace talmesa
