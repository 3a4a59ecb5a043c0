#include "content/economy/city_houses.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "content/city/city_layers.hpp"
#include "content/city/city_layout.hpp"
#include "content/city/city_mesh_tools.hpp"
#include "content/economy/house_models.hpp"
#include "content/economy/world_label.hpp"
#include "content/hud/city_hud.hpp"
#include "content/people/figure.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/house_sale.hpp"
#include "game/economy/houses_sentence_buy.hpp"
#include "game/world/Miss_check_rotate.hpp"

namespace talmesa {

namespace {

// Talks while its dialogue panel is up, so the speaker is plain to see.
class TalkWhilePanelShown : public Component {
public:
    // With no panel behind this handle the figure counts as silent; with no animator update() does
    // nothing at all.
    Handle<GameObject> panel;
    Handle<Animator> animator;
    void update() override {
        if (!animator) return;
        const bool talking = panel && panel->active_self();
        // Only a change is passed on, so the animator's flag is set once when the panel opens and
        // once when it closes, not on every frame.
        if (talking != talking_) animator->set_bool(figure_params::talk, talking);
        talking_ = talking;
    }

private:
    // The state update() saw last. It starts false, so nothing is sent until the panel is first
    // seen open.
    bool talking_ = false;
};

// Turns about the y axis, so a heading of 90 swings local +z round to +x.
glm::quat heading_rotation(float heading_deg) {
    return glm::angleAxis(glm::radians(heading_deg), glm::vec3(0.0f, 1.0f, 0.0f));
}

// The mesh data is taken by value and moved on into the Mesh, so a caller that moves its own data
// in must not use it again.
GameObject& mesh_object(Scene& scene, const char* name, GameObject* parent, MeshData mesh,
                        std::shared_ptr<Material> material = nullptr, bool shadows = true) {
    GameObject& o = scene.create_object(name, parent);
    auto& r = o.add_component<MeshRenderer>(Mesh::make(std::move(mesh)), std::move(material));
    r.cast_shadows = shadows;
    return o;
}

// Each call makes a new material, so a caller that wants several objects to share one has to keep
// the result.
std::shared_ptr<Material> glowing(float alpha = 1.0f) {
    auto m = std::make_shared<Material>();
    m->emission = 1.0f;
    m->color.a = alpha;
    return m;
}

// The speaker's panel, on the left of the screen between the minimap's
// caption and the stick: never over the controls, the counters or the hints.
// The dialogue panel at its tallest, its top edge up from the screen's
// middle, and the line's insets in it: left, top, right, bottom.
constexpr glm::vec2 kDialogSize{700.0f, 250.0f};
constexpr float kDialogTop = 14.0f + kDialogSize.y * 0.5f;
constexpr glm::vec4 kLineInset{100.0f, 20.0f, 22.0f, 18.0f};

struct Dialog {
    // Plain pointers to objects made through the scene; nothing here frees them. The same panel is
    // given to the sale or realtor component and to the figure that talks while it is up.
    GameObject* panel = nullptr;
    UiText* line = nullptr;
};
// The dialogue panel is as tall as its line: the long offers fill it, and a
// short goodbye after a purchase gets a short panel, not a mostly empty one.
// Its top stays put; it is measured again only when the line changes.
class DialogFitsItsLine : public Component {
public:
    static constexpr float kLineWidth = kDialogSize.x - kLineInset.x - kLineInset.z;
    static constexpr float kShortest = 104.0f;  // the icon and its margins

    RectTransform* panel = nullptr;
    UiText* line = nullptr;

    void late_update() override {
        if (!panel || !line || line->text == fitted_) return;
        fitted_ = line->text;
        const TextLayout* laid = scene().system<UiSystem>().layout_text(*line, {kLineWidth, 10000.0f}, 1.0f);
        const float lines = laid ? laid->block.height() : 0.0f;
        panel->size_delta.y = std::clamp(lines + kLineInset.y + kLineInset.w, kShortest, kDialogSize.y);
    }

private:
    std::string fitted_;
};

Dialog make_dialog(Scene& scene, GameObject& layer, const char* name, IconKind icon_kind) {
    UiImage& panel = make_image(scene, name, layer, ui_colors::panel, 26.0f);
    panel.raycast_target = false;
    RectTransform& frame = *panel.game_object().get_component<RectTransform>();
    frame.place(anchors::left, {0.0f, 1.0f}, {130.0f, kDialogTop}, kDialogSize);
    UiImage& picture = make_image(scene, "icon", panel.game_object(), ui_colors::accent);
    picture.set_icon(icon_kind, 128);
    picture.raycast_target = false;
    picture.game_object().get_component<RectTransform>()->place(anchors::top_left, {0.0f, 1.0f}, {20.0f, -20.0f},
                                                               {64.0f, 64.0f});
    UiText& line = make_text(scene, "line", panel.game_object(), "", 30);
    line.h_align = HAlign::left;
    line.v_align = VAlign::top;
    line.best_fit = true;
    line.min_size = 28;
    line.max_size = 32;
    line.game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, {kLineInset.x, kLineInset.w},
                                                               {kLineInset.z, kLineInset.y});
    DialogFitsItsLine& fit = panel.game_object().add_component<DialogFitsItsLine>();
    fit.panel = &frame;
    fit.line = &line;
    panel.game_object().set_active(false);
    return {&panel.game_object(), &line};
}

// The buy or answer button: at the bottom, in the middle, between the stick
// and the buttons under the right thumb, and narrow enough to miss the hand
// brake's place should it show while driving past.
Button& make_action_button(Scene& scene, GameObject& layer, const char* name) {
    // The caption starts empty. Its text component is handed to the sale or the realtor through
    // caption_of().
    Button& b = make_button(scene, name, layer, "", ui_colors::accent);
    b.game_object().get_component<RectTransform>()->place(anchors::bottom, {0.5f, 0.0f}, {0.0f, 60.0f},
                                                         {370.0f, 120.0f});
    if (UiText* t = b.game_object().child("text")->get_component<UiText>()) {
        t->best_fit = true;
        t->min_size = 28;
        t->max_size = 42;
        t->bold = true;
    }
    b.game_object().set_active(false);
    return b;
}

// The button must have a child named "text" that carries a UiText, since a reference is returned
// and there is no way to report a missing one.
UiText& caption_of(Button& b) { return *b.game_object().child("text")->get_component<UiText>(); }

// The owner's plate: a small dark label pinned to the plate by the door.
UiText& make_plate(Scene& scene, GameObject& layer, GameObject& owned, glm::vec3 at, float heading_deg,
                   Camera* camera, std::vector<WorldLabel*>& labels) {
    UiImage& back = make_image(scene, "owner_plate", layer, glm::vec4(0.10f, 0.11f, 0.14f, 0.82f), 14.0f);
    back.raycast_target = false;
    RectTransform& rt = *back.game_object().get_component<RectTransform>();
    rt.size_delta = {620.0f, 64.0f};
    rt.pivot = {0.5f, 0.0f};
    UiText& text = make_text(scene, "text", back.game_object(), "", 28);
    text.color = glm::vec4(0.95f, 0.82f, 0.50f, 1.0f);
    text.best_fit = true;
    text.min_size = 28;
    text.max_size = 30;
    text.wrap = false;
    text.game_object().get_component<RectTransform>()->stretch({0, 0}, {1, 1}, {14.0f, 6.0f}, {14.0f, 6.0f});
    back.game_object().set_active(false);
    GameObject& anchor = scene.create_object("plate_anchor", &owned);
    anchor.transform().set_position(at + glm::vec3(0.0f, 0.35f, 0.0f));
    anchor.transform().set_rotation(heading_rotation(heading_deg));
    WorldLabel& label = anchor.add_component<WorldLabel>();
    label.label = &back.game_object();
    if (camera) label.camera = camera;
    labels.push_back(&label);
    return text;
}

// The clothes the sellers have in common are set first and the cases override them: house 2 swaps
// the trousers for a skirt, and house 3 loses the long sleeves. Any number other than 1 or 2 gets
// the look of house 3.
FigureLook seller_look(int house) {
    FigureLook look;
    look.name = "seller";
    look.long_sleeves = true;
    look.lower = LowerWear::trousers;
    look.shoes = {0.08f, 0.07f, 0.06f};
    switch (house) {
        case 1:
            look.gender = Gender::man;
            look.hair_style = HairStyle::short_cut;
            look.hair = {0.55f, 0.50f, 0.45f};  // grey: the old owner of the country house
            look.top = {0.55f, 0.40f, 0.25f};
            look.bottom = {0.25f, 0.22f, 0.18f};
            break;
        case 2:
            look.gender = Gender::woman;
            look.hair_style = HairStyle::bob;
            look.top = {0.30f, 0.32f, 0.40f};
            look.bottom = {0.15f, 0.15f, 0.20f};
            look.lower = LowerWear::skirt;
            break;
        default:
            look.gender = Gender::man;
            look.hair_style = HairStyle::cap;
            look.long_sleeves = false;
            look.top = {0.30f, 0.55f, 0.30f};
            look.bottom = {0.20f, 0.25f, 0.40f};
            look.cap_color = {0.85f, 0.70f, 0.15f};
            break;
    }
    return look;
}

// Lower wear and height scale are left at FigureLook's defaults; the sellers, by contrast, have
// their lower wear set.
FigureLook realtor_look() {
    FigureLook look;
    look.name = "realtor";
    look.gender = Gender::man;
    look.hair_style = HairStyle::short_cut;
    look.long_sleeves = true;
    look.hair = {0.08f, 0.06f, 0.05f};
    // A navy suit: he means business.
    look.top = {0.10f, 0.13f, 0.26f};
    look.bottom = {0.10f, 0.12f, 0.24f};
    look.shoes = {0.05f, 0.04f, 0.04f};
    return look;
}

// The stand carries the pose, the collider and the talking component, and the model hangs beneath
// it. The offset and turn are in the parent's frame, so the figure keeps its place beside the door
// or table whichever way the lot faces.
GameObject& add_figure(Scene& scene, GameObject& parent, const FigureLook& look, glm::vec3 local, float turn_deg,
                       GameObject* panel) {
    GameObject& stand = scene.create_object("figure_" + look.name, &parent);
    stand.transform().set_local_position(local);
    stand.transform().set_local_rotation(heading_rotation(turn_deg));
    GameObject& model = build_figure(scene, look, &stand);
    // Solid, as people are: the player walks round them, not through.
    const float h = FigureProportions::for_gender(look.gender).height * look.height_scale;
    // The centre sits at half the height so the capsule's foot is at the stand's origin: a figure
    // 1.8 tall has its centre at 0.9.
    stand.add_component<CapsuleCollider>(0.28f, h, 1, glm::vec3(0.0f, h * 0.5f, 0.0f));
    if (panel) {
        TalkWhilePanelShown& talk = stand.add_component<TalkWhilePanelShown>();
        talk.panel = panel;
        // If the model has no Figure the animator stays unset, and the talking component then does
        // nothing.
        if (const Figure* f = model.get_component<Figure>()) talk.animator = f->animator();
    }
    return stand;
}

// Sets only the range of the sound. The clips for a sale are given to house_sale separately.
AudioSource& add_voice(GameObject& on) {
    AudioSource& s = on.add_component<AudioSource>();
    s.set_min_distance(3.0f);
    s.set_max_distance(60.0f);
    return s;
}

}  // namespace

CityHouses add_city_houses(Scene& scene, const CityLayout* layout, const CityHud& hud, GameObject& main_camera,
                           Camera& minimap_camera) {
    CityHouses out;
    if (!layout) return out;
    GameObject& layer = *hud.layer;
    Camera* view = main_camera.get_component<Camera>();
    // Plates are drawn under everything else of the screen layer, and hide with it.
    GameObject& plates = make_canvas(scene, "owner_plates", -1, &layer);

    const auto ring_material = glowing(0.85f);
    const auto window_material = glowing();
    std::array<UiText*, 3> plate_texts{};
    std::vector<WorldLabel*> plate_labels;
    // The plates are drawn under the rest of the screen layer: one that would
    // slip under a panel (the map corner, the counters, the hint, a speaker's
    // line) hides instead of showing cut off.
    std::vector<Handle<GameObject>> panels;
    auto keep_plates_clear = [&] {
        for (WorldLabel* label : plate_labels) label->keep_clear = panels;
    };
    if (hud.minimap_frame) panels.emplace_back(hud.minimap_frame);
    if (hud.location_backing) panels.emplace_back(&hud.location_backing->game_object());
    for (UiText* counter : {hud.money_text, hud.gold_text})
        if (counter && counter->game_object().parent()) panels.emplace_back(counter->game_object().parent());
    if (GameObject* hint = layer.find_descendant("prompt_window")) panels.emplace_back(hint);
    for (int number = 1; number <= 3; ++number) {
        const std::optional<HousePlace> place = house_place(*layout, number);
        if (!place) continue;
        const std::size_t i = static_cast<std::size_t>(number - 1);
        HouseModels models = build_house_models(*place, layout->storey_height);

        // The building stands whoever owns it.
        GameObject& building = mesh_object(scene, ("house_building_" + std::to_string(number)).c_str(), nullptr,
                                           std::move(models.building));
        building.set_layer(city_layers::buildings);
        for (const BuildingPart& part : place->building.parts) {
            const float h = part_height(part, layout->storey_height);
            GameObject& wall = scene.create_object("collider", &building);
            wall.transform().set_position({part.center.x, place->lot_center.y + h * 0.5f, part.center.y});
            wall.transform().set_rotation(heading_rotation(part.heading_deg));
            wall.add_component<BoxCollider>(glm::vec3(part.size.x, h, part.size.y));
        }

        // The owned version: lit windows, the owner's things, the plate and its mark.
        GameObject& owned = scene.create_object("purchased_house" + std::to_string(number));
        owned.transform().set_position_and_rotation(place->door, heading_rotation(place->heading_deg));
        GameObject& windows = mesh_object(scene, "lit_windows", &owned, std::move(models.lit_windows), window_material,
                                          false);
        windows.transform().set_position_and_rotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        mesh_object(scene, "owner_things", &owned, std::move(models.owned_props));
        plate_texts[i] = &make_plate(scene, plates, owned, place->plate, place->heading_deg, view, plate_labels);
        make_minimap_mark(scene, owned, place->door, minimap_house_mark(ui_colors::money, 13.0f), minimap_camera);
        out.owned[i] = &owned;

        // The home for sale, at its door: the volume the buyer stands in, the
        // sign, the ring, the seller, and its mark on the map.
        GameObject& sale_object = scene.create_object("house_sale_0" + std::to_string(number));
        sale_object.transform().set_position_and_rotation(place->door, heading_rotation(place->heading_deg));
        // From just past the ring to the wall, so a player who walks right up to the door still can buy.
        sale_object.add_component<BoxCollider>(glm::vec3(3.6f, 3.0f, 4.6f), glm::vec3(0.0f, 1.5f, -0.5f))
            .set_trigger(true);
        add_voice(sale_object);
        mesh_object(scene, "sale_sign", &sale_object, std::move(models.sale_sign));
        GameObject& ring = mesh_object(scene, "mission_round", &sale_object, build_house_marker(), ring_material, false);
        ring.add_component<Miss_check_rotate>().spin_speed = 40.0f;
        // Under the ring, so the mark goes with it at the sale.
        make_minimap_mark(scene, ring, place->door, minimap_house_mark(ui_colors::accent, 13.0f), minimap_camera);
        const Dialog dialog = make_dialog(scene, layer, "UI_dealer_dialog", IconKind::house);
        panels.emplace_back(dialog.panel);
        add_figure(scene, sale_object, seller_look(number), {2.3f, 0.0f, 0.4f}, -25.0f, dialog.panel);
        Button& buy = make_action_button(scene, layer, "button_buy_house");

        house_sale& sale = sale_object.add_component<house_sale>();
        sale.count_this_house = number;
        sale.UI_dealer_dialog = dialog.panel;
        sale.UI_game_buttonBuyHouse = &buy.game_object();
        sale.mission_round = &ring;
        sale.text_dialog = dialog.line;
        sale.UI_game_buttonBuyHouse_text = &caption_of(buy);
        sale.click = game_sounds().get(sound::ui_click);
        sale.buy_house = game_sounds().get(sound::purchase);
        buy.on_click.add([h = Handle<house_sale>(&sale)] {
            if (h) h->ButtonBuyHouse();
        });
        out.for_sale[i] = &sale;
    }
    for (house_sale* sale : out.for_sale) {
        if (!sale) continue;
        sale->purchased_house1 = out.owned[0];
        sale->purchased_house2 = out.owned[1];
        sale->purchased_house3 = out.owned[2];
    }

    // The realtor waits at his stand near where a new game starts.
    const CityLot* stand = layout->find_lot("realtor");
    if (!stand) {
        keep_plates_clear();
        return out;
    }
    const glm::vec3 at{stand->center.x, layout->heights.sidewalk, stand->center.y};
    GameObject& realtor = scene.create_object("Realtor");
    realtor.transform().set_position_and_rotation(at, heading_rotation(stand->heading_deg));
    // Where the player stands to answer: in front of him.
    realtor.add_component<BoxCollider>(glm::vec3(4.0f, 3.0f, 3.5f), glm::vec3(0.0f, 1.5f, 1.6f)).set_trigger(true);
    GameObject& table = mesh_object(scene, "realtor_stand", &realtor, build_realtor_stand());
    table.transform().set_local_position({1.4f, 0.0f, 0.3f});
    table.transform().set_local_rotation(heading_rotation(-15.0f));
    table.add_component<BoxCollider>(glm::vec3(1.5f, 1.0f, 0.8f), glm::vec3(0.0f, 0.5f, 0.0f));
    const Dialog dialog = make_dialog(scene, layer, "UI_realtor_dialog", IconKind::house);
    panels.emplace_back(dialog.panel);
    keep_plates_clear();
    add_figure(scene, realtor, realtor_look(), {0.0f, 0.0f, 0.0f}, 0.0f, dialog.panel);
    Button& answer = make_action_button(scene, layer, "button_realtor_answer");

    houses_sentence_buy& agent = realtor.add_component<houses_sentence_buy>();
    agent.UI_dealer_dialog = dialog.panel;
    agent.UI_game_buttonBuyHouse = &answer.game_object();
    agent.text_dialog = dialog.line;
    agent.UI_game_buttonBuyHouse_text = &caption_of(answer);
    auto handle_of = [](house_sale* s) { return s ? Handle<GameObject>(&s->game_object()) : Handle<GameObject>(); };
    agent.house_sale_01 = handle_of(out.for_sale[0]);
    agent.house_sale_02 = handle_of(out.for_sale[1]);
    agent.house_sale_03 = handle_of(out.for_sale[2]);
    agent.purchased_house1 = out.owned[0];
    agent.purchased_house2 = out.owned[1];
    agent.purchased_house3 = out.owned[2];
    agent.table_purchased_house_1 = plate_texts[0];
    agent.table_purchased_house_2 = plate_texts[1];
    agent.table_purchased_house_3 = plate_texts[2];
    answer.on_click.add([h = Handle<houses_sentence_buy>(&agent)] {
        if (h) h->ButtonUnderstand();
    });
    out.realtor = &agent;
    return out;
}

}  // namespace talmesa
