#include "content/scenes/location_caption.hpp"

#include <array>
#include <limits>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/world/names.hpp"

namespace talmesa {

namespace {
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kRussian{{
    {"Bay Avenue", "Заливный проспект"},     {"Central Avenue", "Центральный проспект"},
    {"Chapel Street", "Часовенная улица"},   {"Dock Lane", "Доковый переулок"},
    {"East Ring", "Восточное кольцо"},       {"Garden Street", "Садовая улица"},
    {"Harbour Street", "Портовая улица"},    {"Linden Boulevard", "Липовый бульвар"},
    {"Market Street", "Рыночная улица"},     {"Mill Street", "Мельничная улица"},
    {"North Ring", "Северное кольцо"},       {"Orchard Street", "Яблоневая улица"},
    {"Park Street", "Парковая улица"},       {"Promenade Road", "Приморская дорога"},
    {"Shell Street", "Ракушечная улица"},    {"Station Road", "Вокзальная улица"},
    {"Union Street", "Союзная улица"},       {"West Ring", "Западное кольцо"},
    {"Downtown", "Центр"},                   {"East Side", "Восточный район"},
    {"Green Belt", "Зелёный пояс"},          {"City Park", "Городской парк"},
    {"Residential Quarter", "Жилой квартал"}, {"Seaside", "Набережная"},
    {"Uptown", "Верхний город"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kDistrictTitles{{
    {"downtown", "Downtown"},
    {"east", "East Side"},
    {"green belt", "Green Belt"},
    {"park", "City Park"},
    {"residential", "Residential Quarter"},
    {"seaside", "Seaside"},
    {"uptown", "Uptown"},
}};

float distance_to_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::distance(p, a + ab * t);
}
}  // namespace

std::string_view russian_place_name(std::string_view english) {
    for (const auto& [en, ru] : kRussian)
        if (en == english) return ru;
    return english;
}

std::string_view district_title(std::string_view data_name) {
    for (const auto& [name, title] : kDistrictTitles)
        if (name == data_name) return title;
    return data_name;
}

std::string LocationCaption::caption_at(const CityLayout& layout, glm::vec3 position, bool russian) {
    const glm::vec2 p{position.x, position.z};
    // The street: the nearest road centre line within half a block.
    std::string_view street;
    float best = 40.0f;
    for (const RoadEdge& e : layout.edges) {
        if (e.from < 0 || e.to < 0 || e.from >= static_cast<int>(layout.nodes.size()) ||
            e.to >= static_cast<int>(layout.nodes.size()))
            continue;
        const float d = distance_to_segment(p, layout.nodes[static_cast<std::size_t>(e.from)].position,
                                            layout.nodes[static_cast<std::size_t>(e.to)].position);
        if (d < best) {
            best = d;
            street = e.name;
        }
    }
    std::string_view district;
    for (const District& d : layout.districts)
        if (d.area.contains(p)) {
            district = district_title(d.name);
            break;
        }
    auto say = [&](std::string_view s) { return std::string(russian ? russian_place_name(s) : s); };
    if (street.empty()) return say(district);
    if (district.empty()) return say(street);
    return say(street) + " · " + say(district);
}

void LocationCaption::start() { start_routine(refresh()); }

Routine LocationCaption::refresh() {
    while (true) {
        GameObject* player = scene().find_with_tag(names::tag_player);
        if (layout && text && player) {
            const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
            text->set_text(caption_at(*layout, player->transform().position(), g && g->language_nomber == 1.0f));
        }
        co_await wait(refresh_seconds);
    }
}

}  // namespace talmesa
