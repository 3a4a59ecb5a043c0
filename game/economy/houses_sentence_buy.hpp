#pragma once
// The realtor. In a new game he waits in the city, greets the player by name
// and, once answered, shows the homes for sale on the map and leaves. At every
// load he also gives the player their property back: the owned homes, their
// owner's plates and their income.
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UiText;

class houses_sentence_buy : public Component {
public:
    static constexpr float kDialogDistance = 20.0f;
    static constexpr float kRemoveDistance = 40.0f;
    static constexpr double kDialogCheckSeconds = 0.5;
    static constexpr double kRemoveCheckSeconds = 2.5;

    // --- set when the scene is built ---
    Handle<GameObject> UI_dealer_dialog;
    Handle<GameObject> UI_game_buttonBuyHouse;  // the answer; its press is bound to ButtonUnderstand
    Handle<UiText> text_dialog;
    Handle<UiText> UI_game_buttonBuyHouse_text;
    Handle<GameObject> house_sale_01, house_sale_02, house_sale_03;
    Handle<GameObject> purchased_house1, purchased_house2, purchased_house3;
    Handle<UiText> table_purchased_house_1, table_purchased_house_2, table_purchased_house_3;

    // --- its own ---
    Handle<GameObject> garage_controller;
    Handle<GameObject> main_camera;
    std::string player_name;
    // 1 once the offer has been heard, in this run or an earlier one.
    std::int32_t sentence_buy_house = 0;
    // 0 while greeting, 1 after the answer.
    std::int32_t dialog_stage = 0;
    // 1 man, 2 woman.
    std::int32_t sex_charact = 0;

    void awake() override;
    void start() override;
    void on_trigger_stay(GameObject& other) override;
    void on_trigger_exit(GameObject& other) override;
    void on_destroy() override;

    void ButtonUnderstand();
    void UpdateInformation();

private:
    Routine Check_player_distance();
    Routine my_destroy();
    float camera_distance() const;
    bool seller_speaking() const;
    float language() const;
    void show_houses_for_sale(bool shown);
};

}  // namespace talmesa
