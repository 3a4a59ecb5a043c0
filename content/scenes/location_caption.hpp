#pragma once
// The name of the street the player is on and of its district, under the
// minimap, in the player's language.
#include <string>
#include <string_view>

#include "content/city/city_layout.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace talmesa {

class TextCatalogue;
class UiImage;
class UiText;

// The message id of a street ("Station Road" → "places.street.station_road") or
// of a district by its data name ("green belt" → "places.district.green_belt").
std::string street_text_id(std::string_view street);
std::string district_text_id(std::string_view district);

class LocationCaption : public Component {
public:
    std::shared_ptr<const CityLayout> layout;
    Handle<UiText> text;
    // A pill behind the words, fitted to them with `padding` reference pixels
    // each side; hidden while there is nothing to say.
    Handle<UiImage> backing;
    float padding = 16.0f;
    Handle<GameObject> garage_controller;  // whose language the caption follows
    float refresh_seconds = 0.5f;

    void start() override;

    // "Station Road · Downtown" for a point of the city, or "" off the streets.
    static std::string caption_at(const CityLayout& layout, glm::vec3 position, const TextCatalogue& texts,
                                  std::string_view language);
    // The data names of the street and district there (empty where there is none).
    struct Place {
        std::string_view street;
        std::string_view district;
        bool operator==(const Place&) const = default;
    };
    static Place place_at(const CityLayout& layout, glm::vec3 position);

private:
    Routine refresh();
    void fit_backing();
    // What the caption says now: the text is made again only when the place or language changes.
    Place shown_;
    std::string_view shown_language_;
    bool shown_any_ = false;
};

}  // namespace talmesa
