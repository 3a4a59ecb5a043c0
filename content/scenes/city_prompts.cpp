#include "content/scenes/city_prompts.hpp"

#include "content/hud/city_hud.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/prompts/Prompts_trigger_controller.hpp"
#include "game/prompts/UIGame_promt.hpp"

namespace talmesa {

namespace {

void fill_texts(UIGame_promt& p, const TextCatalogue& texts) {
    auto both = [&](std::string& ru, std::string& en, std::string_view id) {
        ru = std::string(texts.text_in("ru", id));
        en = std::string(texts.text_in("en", id));
    };
    both(p.prompt_startgame_ru_name, p.prompt_startgame_en_name, "prompts.start.title");
    both(p.prompt_startgame_ru_content, p.prompt_startgame_en_content, "prompts.start.body");
    both(p.prompt_first_nearcar_ru_name, p.prompt_first_nearcar_en_name, "prompts.nearcar.title");
    both(p.prompt_first_nearcar_ru_content, p.prompt_first_nearcar_en_content, "prompts.nearcar.body");
    both(p.prompt_sentence_buy_house_ru_name, p.prompt_sentence_buy_house_en_name, "prompts.houses_for_sale.title");
    both(p.prompt_sentence_buy_house_ru_content, p.prompt_sentence_buy_house_en_content,
         "prompts.houses_for_sale.body");
    both(p.prompt_lostmycar_ru_name, p.prompt_lostmycar_en_name, "prompts.lostmycar.title");
    both(p.prompt_lostmycar_ru_content, p.prompt_lostmycar_en_content, "prompts.lostmycar.body");
    both(p.prompt_noexit_ru_name, p.prompt_noexit_en_name, "prompts.noexit.title");
    both(p.prompt_noexit_ru_content, p.prompt_noexit_en_content, "prompts.noexit.body");
    both(p.prompt_purchasedhouse_ru_name, p.prompt_purchasedhouse_en_name, "prompts.purchased.title");
    both(p.prompt_purchasedhouse1_ru_content, p.prompt_purchasedhouse1_en_content, "prompts.purchased.house1");
    both(p.prompt_purchasedhouse2_ru_content, p.prompt_purchasedhouse2_en_content, "prompts.purchased.house2");
    both(p.prompt_purchasedhouse3_ru_content, p.prompt_purchasedhouse3_en_content, "prompts.purchased.house3");
}

// `number` is one of the constants of Prompts_trigger_controller. As a trigger the box reports
// what enters it without standing in the way.
void add_trigger(Scene& scene, const char* name, int number, glm::vec3 center, float heading_deg, glm::vec3 size) {
    GameObject& o = scene.create_object(name);
    o.transform().set_position(center);
    o.transform().set_euler_angles({0.0f, heading_deg, 0.0f});
    o.add_component<BoxCollider>(size).set_trigger(true);
    o.add_component<Prompts_trigger_controller>().prompt_nomber = number;
}

// The hint panel's place for the screen's shape. Between the counters and
// the right-hand buttons a 16:9 or wider screen has room for it; on a
// narrower one (16:10, 4:3) that gap is too small for its lines, so the panel
// goes below the counters, right of the street caption, ending at the garage
// button's right edge and above the door buttons, with a smaller type.
// While the player drives, the speedometer stands in that gap and the
// driving buttons below it, so the panel goes under the street caption on
// the left, above the steering, on any screen.
// Lowered there, a hint covers the end of a long street caption: the caption
// steps aside while the hint is up, as it does for the rating terminal.
// On the narrower screens the find-car button, under the garage button on
// the wide ones, stands left of it instead, clear of the lowered panel.
// Moved only when the shape or the view changes (a window resized, a phone
// turned, into or out of the car).
class PromptWindowPlace : public Component {
public:
    RectTransform* window = nullptr;
    UiText* title = nullptr;
    UiText* body = nullptr;
    RectTransform* find_car = nullptr;
    Handle<GameObject> car_camera;
    Handle<UiImage> location;
    Handle<UiText> location_text;

    // Reference pixels across the top between the counters and the buttons
    // below which the panel moves down. The HUD matches the screen's height
    // (1080), so this is a matter of the screen's shape alone.
    static constexpr float kTopRowMinWidth = 600.0f;
    static bool top_row_fits(glm::ivec2 screen) {
        return 1080.0f * static_cast<float>(screen.x) / static_cast<float>(screen.y) - 860.0f - 340.0f >=
               kTopRowMinWidth;
    }

    void late_update() override {
        const glm::ivec2 screen = input().screen_size();
        if (!window || !title || !body || screen.x <= 0 || screen.y <= 0) return;
        const bool driving = car_camera && car_camera->active();
        const bool wide = top_row_fits(screen);
        const Place place = driving ? Place::driving : wide ? Place::top_row : Place::below_counters;
        const bool over_caption = place == Place::below_counters && window->game_object().active();
        if (over_caption != over_caption_) {
            over_caption_ = over_caption;
            if (location) location->set_enabled(!over_caption);
            if (location_text) location_text->set_enabled(!over_caption);
        }
        if (placed_ && place == place_ && wide == wide_) return;
        placed_ = true;
        place_ = place;
        wide_ = wide;
        if (find_car) find_car->anchored_position = wide ? glm::vec2(-270.0f, -190.0f) : glm::vec2(-420.0f, -36.0f);
        const Layout& l = kLayouts[static_cast<std::size_t>(place)];
        window->anchor_min = {0.0f, 1.0f};
        window->anchor_max = {l.window_right_anchor, 1.0f};
        window->set_offset_min(l.window_min);
        window->set_offset_max(l.window_max);
        title->font_size = l.title_size;
        title->game_object().get_component<RectTransform>()->stretch({0, 1}, {1, 1}, l.title_min, l.title_max);
        body->min_size = 28;
        body->max_size = l.body_max_size;
        body->game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, l.body_min, l.body_max);
    }

private:
    enum class Place { top_row, below_counters, driving };
    // The panel's box from the top-left corner (or across the top), its
    // title's and body's insets and their type, by place.
    struct Layout {
        float window_right_anchor;
        glm::vec2 window_min, window_max;
        int title_size;
        glm::vec2 title_min, title_max;
        int body_max_size;
        glm::vec2 body_min, body_max;
    };
    static constexpr Layout kLayouts[] = {
        // Along the top, between the counters and the buttons.
        {1.0f, {860.0f, -270.0f}, {-340.0f, -36.0f}, 38, {44, -78}, {28, 18}, 32, {44, 14}, {28, 82}},
        // Below the counters, right of the street caption.
        {1.0f, {560.0f, -410.0f}, {-141.0f, -225.0f}, 32, {40, -60}, {32, 12}, 28, {40, 12}, {32, 64}},
        // From under the street caption down to above the steering, left of the car.
        {0.0f, {120.0f, -650.0f}, {760.0f, -408.0f}, 34, {44, -70}, {28, 18}, 30, {44, 14}, {28, 74}},
    };
    bool placed_ = false;
    bool wide_ = true;
    bool over_caption_ = false;
    Place place_ = Place::top_row;
};

}  // namespace

UIGame_promt& add_city_prompts(Scene& scene, const CityHud& hud, GameObject& garage_controller,
                               const CityPromptPlaces& places, GameObject* car_camera) {
    RectTransform& holder = make_rect(scene, "UIGame_promt", *hud.layer);
    holder.stretch();
    UIGame_promt& prompt = holder.game_object().add_component<UIGame_promt>();
    AudioSource& chime = holder.game_object().add_component<AudioSource>();
    chime.set_spatial(false);

    // Along the top, between the counters and the garage and car buttons:
    // clear of the minimap, the counters and every control under the thumbs
    // on any screen from 16:9 to 19.5:9; narrower screens get it lower down
    // and wider (PromptWindowPlace).
    UiImage& window = make_image(scene, "prompt_window", holder.game_object(), ui_colors::panel, 28.0f);
    window.raycast_target = false;
    RectTransform& w = *window.game_object().get_component<RectTransform>();
    w.anchor_min = {0.0f, 1.0f};
    w.anchor_max = {1.0f, 1.0f};
    w.pivot = {0.5f, 1.0f};
    w.set_offset_min({860.0f, -270.0f});
    w.set_offset_max({-340.0f, -36.0f});
    UiImage& stripe = make_image(scene, "accent", window.game_object(), ui_colors::accent, 5.0f);
    stripe.raycast_target = false;
    stripe.game_object().get_component<RectTransform>()->stretch({0, 0}, {0, 1}, {14, 18}, {-24, 18});
    UiText& title = make_text(scene, "prompt_name", window.game_object(), "", 38);
    title.bold = true;
    title.color = ui_colors::accent;
    title.h_align = HAlign::left;
    title.wrap = false;
    title.game_object().get_component<RectTransform>()->stretch({0, 1}, {1, 1}, {44, -78}, {28, 18});
    UiText& body = make_text(scene, "prompt_content", window.game_object(), "", 30);
    body.h_align = HAlign::left;
    body.v_align = VAlign::top;
    body.best_fit = true;
    body.min_size = 28;
    body.max_size = 32;
    // Four lines of the longest hint at the smallest size fit from under the
    // title to near the panel's foot.
    body.game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, {44, 14}, {28, 82});

    PromptWindowPlace& place = holder.game_object().add_component<PromptWindowPlace>();
    place.window = &w;
    place.title = &title;
    place.body = &body;
    place.car_camera = car_camera;
    place.location = hud.location_backing;
    place.location_text = hud.location_text;
    if (hud.find_car_button) place.find_car = hud.find_car_button->game_object().get_component<RectTransform>();

    prompt.garage_controller = &garage_controller;
    prompt.prompt_window = &window.game_object();
    prompt.prompt_name_text = &title;
    prompt.prompt_content_text = &body;
    prompt.promptNotification = game_sounds().get(sound::notification);
    fill_texts(prompt, TextCatalogue::of(scene.engine()));
    window.game_object().set_active(false);

    // The start volume is where a new game puts the player; the car's is
    // round the car's first place, reaching the doors on both sides.
    add_trigger(scene, "prompt_trigger_start", Prompts_trigger_controller::kStartGame,
                places.player_start + glm::vec3(0.0f, 1.5f, 0.0f), 0.0f, {8.0f, 4.0f, 8.0f});
    add_trigger(scene, "prompt_trigger_nearcar", Prompts_trigger_controller::kNearCar,
                places.car_start + glm::vec3(0.0f, 1.0f, 0.0f), places.car_heading_deg, {6.0f, 4.0f, 8.0f});
    return prompt;
}

}  // namespace talmesa
