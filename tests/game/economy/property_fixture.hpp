/*
 * Sets up homes and a realtor that share one set of objects: each house_sale and the
 * houses_sentence_buy agent point at the same three owned houses. A test calls build once, which
 * fills the handles, and then moves the player with stand_at and walk_off. Both dereference the
 * walker and the camera, so build has to come first. Both also step the harness, so frames have
 * run at the new place before the test reads a dialog, a button or a text.
 */
#pragma once
// A small city for the houses and the realtor: the garage controller, the
// camera, three homes for sale with their owned versions, panels and buttons,
// the realtor, and a body to walk into their volumes.
#include <array>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/economy/house_sale.hpp"
#include "game/economy/houses_sentence_buy.hpp"
#include "game/garage/Garage_controller.hpp"
#include "tests/support/harness.hpp"

namespace talmesa::testing {

struct PropertyCity {
    // Entry i of homes is house number i + 1: homes[0] is house_sale_01 with count_this_house 1.
    // The marker is a child of the sale object, while the owned version is a separate root object
    // that carries the plate, so hiding the sale object does not hide the owned one.
    struct Home {
        Handle<GameObject> object;  // the home for sale
        Handle<house_sale> sale;
        Handle<GameObject> dialog, button, marker, owned;
        Handle<UiText> line, caption, plate;
    };
    std::array<Home, 3> homes;
    Handle<GameObject> realtor;
    Handle<houses_sentence_buy> agent;
    Handle<GameObject> agent_dialog, agent_button;
    Handle<UiText> agent_line, agent_caption;
    Handle<GameObject> camera;
    Handle<GameObject> walker;
    Garage_controller* garage = nullptr;

    static constexpr glm::vec3 kRealtorAt{0.0f, 0.0f, 0.0f};
    // Takes the house number counted from 1, not the array index: home_at(1) is x = 200 and
    // home_at(3) is x = 600. home_at(0) would land on the realtor.
    static glm::vec3 home_at(int house) { return {200.0f * static_cast<float>(house), 0.0f, 0.0f}; }
    // Far from the realtor and the homes, which lie on z = 0 from x = 0 to x = 600, so a body
    // parked here is outside their volumes.
    static constexpr glm::vec3 kParked{-500.0f, 0.0f, -500.0f};

    // A tenth of a second of constant signal: 4410 mono samples at 44100 per second.
    static ClipPtr clip(const char* name) {
        return AudioClip::from_float(name, 44100, 1, std::vector<float>(4410, 0.1f));
    }

    void build(Scene& s, std::string_view walker_tag = "Player") {
        GameObject& g = s.create_object("Garage_controller");
        garage = &g.add_component<Garage_controller>();
        camera = &s.create_object("Main Camera");
        camera->transform().set_position(kParked);
        for (int i = 0; i < 3; ++i) {
            Home& h = homes[static_cast<std::size_t>(i)];
            GameObject& o = s.create_object("house_sale_0" + std::to_string(i + 1));
            o.transform().set_position(home_at(i + 1));
            o.add_component<BoxCollider>(glm::vec3(4.0f, 3.0f, 4.0f)).set_trigger(true);
            o.add_component<AudioSource>();
            house_sale& sale = o.add_component<house_sale>();
            h.object = &o;
            h.sale = &sale;
            h.dialog = &s.create_object("dialog");
            h.line = &h.dialog->add_component<UiText>();
            h.button = &s.create_object("buy_button");
            h.caption = &h.button->add_component<UiText>();
            h.marker = &s.create_object("mission_round", &o);
            h.owned = &s.create_object("purchased_house");
            h.plate = &s.create_object("plate", h.owned.get()).add_component<UiText>();
            sale.count_this_house = i + 1;
            sale.UI_dealer_dialog = h.dialog;
            sale.UI_game_buttonBuyHouse = h.button;
            sale.mission_round = h.marker;
            sale.text_dialog = h.line;
            sale.UI_game_buttonBuyHouse_text = h.caption;
            sale.click = clip("click");
            sale.buy_house = clip("buy");
        }
        // A second pass, because each sale needs all three owned houses and the first pass has
        // made only those up to its own.
        for (Home& h : homes) {
            h.sale->purchased_house1 = homes[0].owned;
            h.sale->purchased_house2 = homes[1].owned;
            h.sale->purchased_house3 = homes[2].owned;
        }
        GameObject& r = s.create_object("Realtor");
        r.transform().set_position(kRealtorAt);
        r.add_component<BoxCollider>(glm::vec3(4.0f, 3.0f, 4.0f)).set_trigger(true);
        houses_sentence_buy& a = r.add_component<houses_sentence_buy>();
        realtor = &r;
        agent = &a;
        agent_dialog = &s.create_object("realtor_dialog");
        agent_line = &agent_dialog->add_component<UiText>();
        agent_button = &s.create_object("answer_button");
        agent_caption = &agent_button->add_component<UiText>();
        a.UI_dealer_dialog = agent_dialog;
        a.UI_game_buttonBuyHouse = agent_button;
        a.text_dialog = agent_line;
        a.UI_game_buttonBuyHouse_text = agent_caption;
        a.house_sale_01 = homes[0].object;
        a.house_sale_02 = homes[1].object;
        a.house_sale_03 = homes[2].object;
        a.purchased_house1 = homes[0].owned;
        a.purchased_house2 = homes[1].owned;
        a.purchased_house3 = homes[2].owned;
        a.table_purchased_house_1 = homes[0].plate;
        a.table_purchased_house_2 = homes[1].plate;
        a.table_purchased_house_3 = homes[2].plate;

        GameObject& w = s.create_object("walker");
        w.set_tag(std::string(walker_tag));
        w.transform().set_position(kParked);
        // Kinematic, so gravity and contacts do not move it and it stays where stand_at and
        // walk_off put it.
        w.add_component<Rigidbody>(1.0f).set_kinematic(true);
        w.add_component<BoxCollider>(glm::vec3(0.6f, 1.8f, 0.6f));
        walker = &w;
    }

    // The walker and the camera behind it, as a player on foot.
    void stand_at(Harness& h, glm::vec3 at, int frames = 3) {
        walker->transform().set_position(at + glm::vec3(0.0f, 0.5f, 0.0f));
        camera->transform().set_position(at + glm::vec3(0.0f, 2.0f, -5.0f));
        h.step(frames);
    }
    // Parks the body but puts the camera where the test wants it, so leaving the volume and the
    // camera's distance can be tried separately.
    void walk_off(Harness& h, glm::vec3 camera_at, int frames = 3) {
        walker->transform().set_position(kParked);
        camera->transform().set_position(camera_at);
        h.step(frames);
    }
};

}  // namespace talmesa::testing
