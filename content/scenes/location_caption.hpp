#pragma once
// The name of the street the player is on and of its district, under the
// minimap, in the player's language.
#include <string>
#include <string_view>

#include "content/city/city_layout.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class UiText;

// A street's or district's name in Russian; the English name when there is none.
std::string_view russian_place_name(std::string_view english);
// How a district's data name reads on screen ("residential" → "Residential Quarter").
std::string_view district_title(std::string_view data_name);

class LocationCaption : public Component {
public:
    std::shared_ptr<const CityLayout> layout;
    Handle<UiText> text;
    Handle<GameObject> garage_controller;  // whose language the caption follows
    float refresh_seconds = 0.5f;

    void start() override;

    // "Station Road · Downtown" for a point of the city, or "" off the streets.
    static std::string caption_at(const CityLayout& layout, glm::vec3 position, bool russian);

private:
    Routine refresh();
};

}  // namespace talmesa
