#include "content/scenes/city_terminal.hpp"

#include <memory>
#include <string>

#include "content/people/figure.hpp"
#include "content/people/figure_look.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_data.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/ads/Rating_terminal.hpp"
#include "game/ads/Rating_terminal_spawn.hpp"
#include "game/prompts/UIGame_promt.hpp"

namespace talmesa {

namespace {

constexpr int kTerminalSortOrder = 4;  // over the city layer, under the garage's
// A little left of the centre, so that on a 4:3 screen the panels end short of the
// wrench and find-the-car buttons down the right.
constexpr float kPanelShiftX = -70.0f;
constexpr float kPanelWidth = 1000.0f;
constexpr glm::vec4 kRed{0.86f, 0.27f, 0.24f, 1.0f};

// Dereferences the lookup unchecked, so the component's object must already carry a RectTransform.
RectTransform& rect(Component& c) { return *c.game_object().get_component<RectTransform>(); }

// The host: a figure that talks while greeting and waves once the player has answered.
class TerminalHostPoses : public Component {
public:
    // Held as a handle and tested on each update, so the poses are simply left alone once the
    // figure is gone.
    Handle<Animator> animator;
    void update() override {
        if (!animator) return;
        // Either flag ends the talking, but only dialog_success_pose starts the wave: with
        // dialog_next_pose alone, talk and wave are both false.
        const bool answered = animator->get_bool("dialog_success_pose") || animator->get_bool("dialog_next_pose");
        animator->set_bool("talk", !answered);
        animator->set_bool("wave", animator->get_bool("dialog_success_pose"));
    }
};

// The terminal's panels take the top of the screen, where the minimap and the
// street caption are: while they are up, those step aside (and come back after).
class TerminalClearsMapCorner : public Component {
public:
    void on_enable() override {
        if (!minimap_) minimap_ = scene().find("Minimap");
        if (!minimap_camera_) minimap_camera_ = scene().find("Minimap Camera");
        if (!location_) {
            if (GameObject* o = scene().find("Location")) location_ = o->get_component<UiImage>();
        }
        if (!location_text_) {
            if (GameObject* o = scene().find("LocationText")) location_text_ = o->get_component<UiText>();
        }
        step_aside();
    }
    void late_update() override { step_aside(); }
    void on_disable() override {
        if (scene().tearing_down()) return;
        // The minimap's frame puts its camera back on as it shows again.
        if (minimap_) minimap_->set_active(true);
        if (location_) location_->set_enabled(true);
        if (location_text_) location_text_->set_enabled(true);
    }

private:
    void step_aside() {
        if (minimap_) minimap_->set_active(false);
        if (minimap_camera_) minimap_camera_->set_active(false);
        // The caption's pill keeps its own showing (it follows the words); only its drawing stops.
        if (location_) location_->set_enabled(false);
        if (location_text_) location_text_->set_enabled(false);
    }

    Handle<GameObject> minimap_;
    Handle<GameObject> minimap_camera_;
    Handle<UiImage> location_;
    Handle<UiText> location_text_;
};

// A hint comes up along the top, where the terminal's panels would lie over
// its foot: while one is on screen the terminal waits, neither drawn nor
// pressable, and comes up as the hint goes (ten seconds at most).
class TerminalWaitsForTheHint : public Component {
public:
    void on_enable() override {
        if (!hint_) {
            if (const UIGame_promt* prompts = scene().find_component<UIGame_promt>()) hint_ = prompts->prompt_window;
        }
        if (!canvas_) canvas_ = game_object().get_component<Canvas>();
        late_update();
    }
    void late_update() override {
        const bool hint_up = hint_ && hint_->active();
        if (canvas_ && canvas_->enabled() == hint_up) canvas_->set_enabled(!hint_up);
    }
    void on_disable() override {
        if (canvas_ && !scene().tearing_down()) canvas_->set_enabled(true);
    }

private:
    Handle<GameObject> hint_;
    Handle<Canvas> canvas_;
};

// Boxes are given by two opposite corners and stacked from y = 0: the plinth ends at 0.12 where
// the column starts, and the column at 1.9 where the cap starts. The total of 2.05 is repeated in
// the BoxCollider of build_terminal, so change both together.
MeshData kiosk_mesh() {
    MeshData m;
    const glm::vec4 body{0.16f, 0.18f, 0.24f, 1.0f};
    const glm::vec4 accent{1.0f, 0.55f, 0.12f, 1.0f};
    const glm::vec4 screen{0.35f, 0.75f, 0.95f, 1.0f};
    m.add_box({-0.45f, 0.0f, -0.3f}, {0.45f, 0.12f, 0.3f}, accent);     // plinth
    m.add_box({-0.35f, 0.12f, -0.22f}, {0.35f, 1.9f, 0.22f}, body);     // column
    m.add_box({-0.42f, 1.9f, -0.25f}, {0.42f, 2.05f, 0.25f}, accent);   // cap
    m.add_box({-0.28f, 1.05f, 0.22f}, {0.28f, 1.75f, 0.25f}, screen);   // the screen, facing +z
    m.add_box({-0.22f, 0.75f, 0.22f}, {0.22f, 0.9f, 0.32f}, accent);    // the keypad ledge
    for (int i = 0; i < 5; ++i) {  // stars over the screen
        // Centres run from -0.24 to 0.24, keeping the row centred on x = 0; each star is 0.08
        // wide, which leaves 0.04 between neighbours.
        const float x = -0.24f + 0.12f * static_cast<float>(i);
        m.add_box({x - 0.04f, 1.8f, 0.22f}, {x + 0.04f, 1.86f, 0.26f}, {1.0f, 0.8f, 0.2f, 1.0f});
    }
    return m;
}

struct Labelled {
    Button* button;
    UiText* text;
};
// Makes a button with an empty label and returns both, because callers bind the one and hand the
// other to the terminal. The label is found as the child called "text" and used unchecked, so that
// name must match what make_button creates.
Labelled button(Scene& s, const char* name, GameObject& parent, glm::vec4 color) {
    Button& b = make_button(s, name, parent, "", color);
    UiText* t = b.game_object().child("text")->get_component<UiText>();
    t->font_size = 38;
    t->bold = true;
    t->wrap = false;
    return {&b, t};
}

// Op is a pointer to a Rating_terminal method without arguments. The click handler keeps a handle
// instead of the reference, so a click after the terminal is gone does nothing.
template <class Op>
void bind(Button& b, Rating_terminal& terminal, Op op) {
    b.on_click.add([t = Handle<Rating_terminal>(&terminal), op] {
        if (t) ((*t).*op)();
    });
}

void build_terminal(GameObject& root) {
    Scene& s = root.scene();
    GameObject& kiosk = s.create_object("kiosk", &root);
    auto material = std::make_shared<Material>();
    // Small beside the houses: no shadow of its own, one call fewer per frame.
    kiosk.add_component<MeshRenderer>(Mesh::make(kiosk_mesh()), material).cast_shadows = false;
    kiosk.add_component<BoxCollider>(glm::vec3(0.9f, 2.05f, 0.6f), glm::vec3(0.0f, 1.025f, 0.0f));

    // The host stands at the terminal's right, turned half towards whoever reads it.
    GameObject& host_place = s.create_object("host", &root);
    host_place.transform().set_local_position({1.0f, 0.0f, 0.35f});
    host_place.transform().set_local_euler_angles({0.0f, -20.0f, 0.0f});
    GameObject& host = build_figure(s, pedestrian_looks(Gender::woman).front(), &host_place);
    Animator* animator = host.get_component<Animator>();

    Rating_terminal& t = root.add_component<Rating_terminal>();
    AudioSource& source = root.add_component<AudioSource>();
    source.set_spatial(false);
    t.click = game_sounds().get(sound::ui_click);
    t.AnimController_human = animator;
    TerminalHostPoses& poses = root.add_component<TerminalHostPoses>();
    poses.animator = animator;

    // --- its screen layer ---
    GameObject& canvas = make_canvas(s, "UI_rating_terminal", kTerminalSortOrder);
    t.UI_rating_terminal = &canvas;
    // Its buttons answer the D-pad, Tab, Enter and A while the player stands there.
    canvas.get_component<Canvas>()->navigable = true;
    canvas.get_component<Canvas>()->navigable_while_walking = true;
    canvas.add_component<TerminalClearsMapCorner>();
    canvas.add_component<TerminalWaitsForTheHint>();

    // The host's line and the terminal's screen under it, top centre: under the
    // counters, over the thumbs' controls, where the minimap and the street
    // caption step aside for them.
    UiImage& bubble = make_image(s, "dialog", canvas, ui_colors::panel, 28.0f);
    rect(bubble).place(anchors::top, {0.5f, 1.0f}, {kPanelShiftX, -220}, {kPanelWidth, 120});
    bubble.raycast_target = false;
    UiText& line = make_text(s, "text_dialog", bubble.game_object(), "", 36);
    rect(line).stretch({0, 0}, {1, 1}, {36, 10}, {36, 10});
    t.text_dialog = &line;

    auto display = [&](const char* name) -> GameObject& {
        UiImage& p = make_image(s, name, canvas, glm::vec4(0.10f, 0.12f, 0.17f, 0.92f), 28.0f);
        rect(p).place(anchors::top, {0.5f, 1.0f}, {kPanelShiftX, -355}, {kPanelWidth, 200});
        return p.game_object();
    };
    GameObject& screen = display("UI_terminal_display");
    t.UI_terminal_display = &screen;
    UiText& title = make_text(s, "text_term_display", screen, "", 38);
    title.bold = true;
    title.h_align = HAlign::left;
    // One line, up to the stars: a longer title ("Поставить оценку в Google
    // Play") is set a little smaller rather than wrap down onto the buttons.
    title.wrap = false;
    title.best_fit = true;
    title.max_size = 38;
    title.min_size = 28;
    rect(title).place(anchors::top_left, {0.0f, 1.0f}, {40, -22}, {680, 60});
    t.text_term_display = &title;
    UiText& stars = make_text(s, "stars", screen, "★★★★★", 52);
    stars.color = ui_colors::gold;
    stars.h_align = HAlign::right;
    rect(stars).place(anchors::top_right, {1.0f, 1.0f}, {-40, -14}, {320, 70});

    Labelled rate = button(s, "button_rating", screen, ui_colors::accent);
    rect(*rate.button).place(anchors::bottom, {0.5f, 0.0f}, {-180, 20}, {340, 96});
    Labelled no = button(s, "button_no", screen, ui_colors::button);
    rect(*no.button).place(anchors::bottom, {0.5f, 0.0f}, {180, 20}, {340, 96});
    Labelled mind = button(s, "button_changemind", screen, ui_colors::accent);
    rect(*mind.button).place(anchors::bottom, {0.5f, 0.0f}, {-180, 20}, {340, 96});
    Labelled remove = button(s, "button_delete", screen, kRed);
    rect(*remove.button).place(anchors::bottom, {0.5f, 0.0f}, {180, 20}, {340, 96});
    t.Button_rating = &rate.button->game_object();
    t.Button_no = &no.button->game_object();
    t.Button_changemind = &mind.button->game_object();
    t.Button_delete = &remove.button->game_object();
    t.text_button_rating = rate.text;
    t.text_button_no = no.text;
    t.text_button_changemind = mind.text;
    t.text_button_delete = remove.text;
    bind(*rate.button, t, &Rating_terminal::ButtonReview);
    bind(*no.button, t, &Rating_terminal::ButtonNo);
    // Changing one's mind is rating after all.
    bind(*mind.button, t, &Rating_terminal::ButtonReview);
    bind(*remove.button, t, &Rating_terminal::ButtonDelete);

    GameObject& offline = display("UI_display_no_connection");
    t.UI_display_no_connection = &offline;
    UiText& no_connect = make_text(s, "text_no_connect", offline, "", 48);
    no_connect.bold = true;
    no_connect.color = kRed;
    rect(no_connect).stretch({0, 0}, {1, 1}, {40, 40}, {40, 40});
    t.text_no_connect = &no_connect;
    offline.set_active(false);

    GameObject& thanks = display("UI_display_success");
    t.UI_display_success = &thanks;
    UiText& rated = make_text(s, "stars", thanks, "★★★★★", 52);
    rated.color = ui_colors::gold;
    rated.h_align = HAlign::left;
    rect(rated).place(anchors::bottom_left, {0.0f, 0.0f}, {40, 32}, {400, 70});
    UiText& error = make_text(s, "text_review_error", thanks, "", 30);
    error.color = kRed;
    rect(error).place(anchors::top, {0.5f, 1.0f}, {0, -14}, {kPanelWidth - 60.0f, 70});
    t.text_review_error = &error;
    Labelled store = button(s, "button_to_gp", thanks, ui_colors::accent);
    rect(*store.button).place(anchors::bottom_right, {1.0f, 0.0f}, {-40, 20}, {520, 96});
    t.text_button_to_gp = store.text;
    bind(*store.button, t, &Rating_terminal::ButtonGoToGP);
    thanks.set_active(false);
    // Shown by the terminal's distance check once the camera is near.
    canvas.set_active(false);
}

}  // namespace

Template rating_terminal_template() { return Template{"Rating_terminal", build_terminal}; }

// Without a layout the spawner still gets its template, but its list of points stays empty.
Rating_terminal_spawn& add_rating_terminal_spawn(Scene& scene, const CityLayout* layout) {
    GameObject& o = scene.create_object("Rating_terminal_spawn");
    Rating_terminal_spawn& spawn = o.add_component<Rating_terminal_spawn>();
    spawn.rate_terminal_template = rating_terminal_template();
    if (!layout) return spawn;
    for (const CityLot& lot : layout->lots) {
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "rating_terminal_2" passes, "old_rating_terminal_2" is skipped.
        if (lot.id.rfind("rating_terminal_", 0) != 0) continue;
        GameObject& point = scene.create_object("spawn_terminal_point", &o);
        const float ground = sample_surface(*layout, lot.center).height;
        // The lot's centre is a 2D point whose y is the world's z; the height comes from the
        // sampled surface.
        point.transform().set_position({lot.center.x, ground, lot.center.y});
        point.transform().set_euler_angles({0.0f, lot.heading_deg, 0.0f});
        spawn.spawn_terminal_points.emplace_back(&point);
    }
    return spawn;
}

}  // namespace talmesa
