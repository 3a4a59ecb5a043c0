#pragma once
// Scales the main menu's two right-hand panels once by the screen's shape:
// smaller on wide phones, as built on 16:9, larger on squarer tablets.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UI_ratio_size_startmenu : public Component {
public:
    Handle<GameObject> right_panel_main;
    Handle<GameObject> right_panel_advice;

    float display_ratio = 0.0f;
    float screen_height = 0.0f;
    float screen_width = 0.0f;
    int ratio_type = 0;  // 1 wide, 2 standard, 3 square; 0 unclassified

    void start() override;

    // The shape class of width / height + 0.01; 0 in the two narrow gaps between classes.
    static int classify(float display_ratio);
    // The panels' scale for a class (x and y; z stays 1); 0 has none.
    static float scale_of(int ratio_type);
};

}  // namespace talmesa
