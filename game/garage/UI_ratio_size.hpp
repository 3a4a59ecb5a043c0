#pragma once
// Scales the garage's six panels once by the screen's shape, with the main
// menu's classes: smaller on wide phones, as built on 16:9 and 16:10,
// larger on squarer tablets. The garage layer is laid out by the screen's
// width, so a wide screen has less height to spare and a square one more.
#include <array>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class Canvas;

class UI_ratio_size : public Component {
public:
    Handle<GameObject> Panel_upgrade_elements;
    Handle<GameObject> Panel_left_feature;
    Handle<GameObject> Panel_buttons_group;
    Handle<GameObject> Panel_DOWN_mainpanel_garage;
    Handle<GameObject> int_shop_panel;
    Handle<GameObject> int_setting_panel;

    // Panels taller than a wide screen leaves them (the tuning tabs and pages):
    // each is shrunk about its pivot, never grown, to fit between `top` down
    // from the layer's top and `bottom` up from its foot (reference pixels
    // of `layer`), clear of the buttons there.
    struct HeightFit {
        Handle<GameObject> panel;
        float top = 0.0f;
        float height = 0.0f;
        float bottom = 0.0f;
    };
    Handle<Canvas> layer;
    std::vector<HeightFit> fitted;

    float display_ratio = 0.0f;
    float screen_height = 0.0f;
    float screen_width = 0.0f;
    int ratio_type = 0;  // 1 wide, 2 standard, 3 square; 0 unclassified

    // The x and y scales of each panel, in the order of the fields above, for classes 1, 2 and 3.
    static constexpr std::array<std::array<glm::vec2, 6>, 3> kScales{{
        {{{0.75f, 0.75f}, {0.75f, 0.75f}, {0.8f, 0.75f}, {1.0f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.8f}}},
        {{{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}}},
        {{{1.1f, 1.1f}, {1.1f, 1.1f}, {1.15f, 1.15f}, {1.0f, 1.0f}, {1.03f, 1.1f}, {1.1f, 1.1f}}},
    }};

    void start() override;
};

}  // namespace talmesa
