#pragma once
// A headless scene with one canvas, and fingers to poke it with.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::ui_test {

class UiScene {
public:
    // `build` gets the scene and the canvas object to put things under.
    void load(const std::function<void(Scene&, GameObject&)>& build, glm::ivec2 screen = {1920, 1080}) {
        h.engine().input().set_screen_size(screen);
        h.load_fixture([&](Scene& s) {
            GameObject& canvas = s.create_object("canvas");
            canvas.add_component<Canvas>();
            build(s, canvas);
        });
        h.step();  // starts run
    }

    Input& input() { return h.engine().input(); }
    UiSystem& ui() { return h.scene().system<UiSystem>(); }
    GameObject& get(std::string_view name) { return h.get(name); }
    UiRect rect(std::string_view name) {
        auto r = ui().screen_rect(get(name));
        EXPECT_TRUE(r.has_value()) << name;
        return r.value_or(UiRect{});
    }
    glm::vec2 center(std::string_view name) { return rect(name).center(); }

    // Each of these is seen by the next step.
    void down(int id, glm::vec2 p) { input().pointer_down(id, p); }
    void move(int id, glm::vec2 p) { input().pointer_move(id, p); }
    void up(int id, glm::vec2 p) { input().pointer_up(id, p); }
    void step(int frames = 1) { h.step(frames); }
    // Down and up in one frame.
    void tap(glm::vec2 p, int id = 1) {
        down(id, p);
        up(id, p);
        step();
    }
    void type(std::string_view utf8) {
        input().add_text(utf8);
        step();
    }
    void press_key(Key k) {
        input().set_key(k, true);
        step();
        input().set_key(k, false);
        step();
    }

    testing::Harness h;
};

// An object with a RectTransform placed at a point of its parent.
inline RectTransform& placed(Scene& s, std::string name, GameObject& parent, glm::vec2 anchor, glm::vec2 offset,
                             glm::vec2 size) {
    GameObject& o = s.create_object(std::move(name), &parent);
    RectTransform& rt = o.add_component<RectTransform>();
    rt.place(anchor, offset, size);
    return rt;
}

}  // namespace talmesa::ui_test
