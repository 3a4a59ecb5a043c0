/*
 * A polling routine turns the player's position into a caption and writes it to the UI. The
 * position is first matched to data names in the city layout, those names become message ids, and
 * the text catalogue supplies the words in the chosen language. The routine remembers the last
 * place and language it showed, so the text and the pill behind it are redone only when one of
 * them changes.
 */
#include "content/scenes/location_caption.hpp"

#include <array>
#include <limits>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/names.hpp"

namespace talmesa {

namespace {
float distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for a = (0,0), b = (10,0), p = (13,4), t is
    // cut from 1.3 to 1 and the distance is 5. A zero-length segment takes t = 0, which avoids
    // dividing by zero.
    const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}

std::string text_id(std::string_view prefix, std::string_view name) {
    std::string id(prefix);
    bool gap = false;
    for (char c : name) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!word) {
            gap = true;
            continue;
        }
        // The underscore is written only once another letter or digit follows, so a run of other
        // characters gives one and leading or trailing ones give none: "St. Mary's" becomes
        // "st_mary_s".
        if (gap && id.size() > prefix.size()) id.push_back('_');
        gap = false;
        id.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return id;
}
}  // namespace

std::string street_text_id(std::string_view street) { return text_id("places.street.", street); }
std::string district_text_id(std::string_view district) { return text_id("places.district.", district); }

LocationCaption::Place LocationCaption::place_at(const CityLayout& layout, glm::vec3 position) {
    // Height is ignored; the map plane is x and z.
    const glm::vec2 p{position.x, position.z};
    Place place;
    // The street: the nearest road centre line within half a block.
    float best = 40.0f;
    for (const RoadEdge& e : layout.edges) {
        // Edges whose node indices fall outside the node list are skipped, since both are used as
        // subscripts below.
        if (e.from < 0 || e.to < 0 || e.from >= static_cast<int>(layout.nodes.size()) ||
            e.to >= static_cast<int>(layout.nodes.size()))
            continue;
        const float d = distance_to_segment(p, layout.nodes[static_cast<std::size_t>(e.from)].position,
                                            layout.nodes[static_cast<std::size_t>(e.to)].position);
        if (d < best) {
            best = d;
            // Place holds views, not copies, so the layout's names must outlive it.
            place.street = e.name;
        }
    }
    // The district: that of the block the point is in or, on a street or the
    // beach, of the nearest block. A district is the box round its blocks, so
    // the boxes of districts that wrap round others (the green belt round the
    // whole city, the residential quarter round the park) hold those too: the
    // smallest box that holds the block's middle is the block's district.
    glm::vec2 at = p;
    float nearest = std::numeric_limits<float>::max();
    for (const CityBlock& b : layout.blocks)
        if (const float d = b.area.distance(p); d < nearest) {
            nearest = d;
            at = b.area.center();
        }
    float smallest = 0.0f;
    for (const District& d : layout.districts) {
        if (!d.area.contains(at)) continue;
        const glm::vec2 size = d.area.size();
        const float area = size.x * size.y;
        // The first box that holds the point is taken whatever its size; later ones must be
        // strictly smaller. A 900 by 900 box (810000) gives way to a 200 by 100 one (20000) in
        // either order.
        if (place.district.empty() || area < smallest) {
            place.district = d.name;
            smallest = area;
        }
    }
    return place;
}

std::string LocationCaption::caption_at(const CityLayout& layout, glm::vec3 position, const TextCatalogue& texts,
                                        std::string_view language) {
    const auto [street, district] = place_at(layout, position);
    if (street.empty() && district.empty()) return {};
    // An empty name is not looked up, as its id would be the bare prefix.
    const std::string street_name(street.empty() ? std::string_view() : texts.text_in(language, street_text_id(street)));
    const std::string district_name(district.empty() ? std::string_view()
                                                     : texts.text_in(language, district_text_id(district)));
    if (street.empty()) return district_name;
    if (district.empty()) return street_name;
    return texts.format_in(language, "places.street_in_district",
                           {{"street", street_name}, {"district", district_name}});
}

void LocationCaption::start() { start_routine(refresh()); }

void LocationCaption::fit_backing() {
    UiImage* pill = backing.get();
    const UiText* words = text.get();
    if (!pill || !words) return;
    // This comes before the early return below, so empty text still hides the pill.
    pill->game_object().set_active(!words->text.empty());
    Font* font = scene().system<UiSystem>().font(words->bold);
    RectTransform* r = pill->game_object().get_component<RectTransform>();
    if (!font || !r || words->text.empty()) return;
    // Measured at the reference size, so the width is in reference pixels as the rect is.
    TextStyle style;
    style.size_px = words->font_size;
    style.wrap = false;
    // Words 180 wide with padding 16 give a pill 212 wide.
    r->size_delta.x = measure(*font, words->text, style).width + 2.0f * padding;
}

Routine LocationCaption::refresh() {
    while (true) {
        GameObject* player = scene().find_with_tag(names::tag_player);
        if (layout && text && player) {
            const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
            const std::string_view language = g && g->language_nomber == 1.0f ? "ru" : "en";
            const glm::vec3 at = player->transform().position();
            const Place place = place_at(*layout, at);
            if (!shown_any_ || place != shown_ || language != shown_language_) {
                text->set_text(caption_at(*layout, at, TextCatalogue::of(engine()), language));
                // Runs after the text is set, because it measures the words now in place.
                fit_backing();
                shown_ = place;
                shown_language_ = language;
                shown_any_ = true;
            }
        }
        // The wait sits outside the check, so the loop still yields while the player, text or
        // layout is absent, and tries again later.
        co_await wait(refresh_seconds);
    }
}

}  // namespace talmesa
