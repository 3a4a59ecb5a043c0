/*
 * Shows a warning panel while the preference store reports a save problem and hides it when the
 * report clears. update() polls the store, takes the language from the garage controller and
 * touches the interface when the problem or the language differs from what is already shown.
 * make_save_notice builds the panel hidden and connects the component to it; that hidden start has
 * to agree with the component's initial state of no problem, because the first update() changes
 * nothing when the two match.
 */
#include "content/scenes/save_notice.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/game_language.hpp"

namespace talmesa {

namespace {
// Over the city (0), the rating terminal (4) and the garage (5).
constexpr int kNoticeSortOrder = 8;
constexpr glm::vec4 kWarning{1.0f, 0.78f, 0.30f, 1.0f};

RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }
}  // namespace

std::string_view SaveNotice::text_id(SaveProblem problem) {
    switch (problem) {
        case SaveProblem::none: return {};
        case SaveProblem::disk_full: return "world.save_notice.disk_full";
        case SaveProblem::not_saved: return "world.save_notice.not_saved";
    }
    return {};
}

void SaveNotice::update() {
    // One call a frame into the store's own state: nothing is written or made here.
    const SaveProblem now = prefs().save_problem();
    // With no problem the language stays as last shown, so a language change alone does not touch
    // a hidden panel.
    std::string_view language = shown_language_;
    if (now != SaveProblem::none) {
        const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
        language = language_code(g ? g->language_nomber : 0.0f);
        if (language.empty()) language = "en";
    }
    // A switch from English to Russian while the disk is full gets past this test and rewrites the
    // text.
    if (now == shown_ && language == shown_language_) return;
    if (now != SaveProblem::none && text) {
        text->set_text(std::string(TextCatalogue::of(engine()).text_in(language, text_id(now))));
    }
    if (panel) panel->set_active(now != SaveProblem::none);
    shown_ = now;
    // This keeps a view, not a copy, so the characters behind language_code's result must outlive
    // the frame.
    shown_language_ = language;
}

SaveNotice& make_save_notice(Scene& scene, GameObject& garage_controller) {
    GameObject& layer = make_canvas(scene, "UI_save_notice", kNoticeSortOrder);
    UiImage& panel = make_image(scene, "save_notice", layer, ui_colors::panel, 18.0f);
    panel.raycast_target = false;
    // Bottom centre: clear of the minimap, the counters, the buttons and both thumbs' controls.
    rect(panel.game_object()).place(anchors::bottom, {0.5f, 0.0f}, {0, 36}, {860, 84});
    UiText& text = make_text(scene, "text", panel.game_object(), "", 34);
    text.color = kWarning;
    text.best_fit = true;
    text.min_size = 22;
    text.max_size = 34;
    rect(text.game_object()).stretch({0, 0}, {1, 1}, {24, 8}, {24, 8});
    panel.game_object().set_active(false);

    // The component goes on the layer and not on the panel, as the panel is the object update()
    // switches off.
    SaveNotice& notice = layer.add_component<SaveNotice>();
    notice.panel = &panel.game_object();
    notice.text = &text;
    notice.garage_controller = &garage_controller;
    return notice;
}

}  // namespace talmesa
