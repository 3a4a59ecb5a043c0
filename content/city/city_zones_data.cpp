#include "content/city/city_zones_data.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/city/city_layout.hpp"

namespace talmesa {

namespace {
using nlohmann::json;

struct Fail {
    std::string message;
};

float number(const json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) throw Fail{where + ": \"" + key + "\" must be a number"};
    const float v = j[key].get<float>();
    if (!std::isfinite(v)) throw Fail{where + ": \"" + key + "\" is not finite"};
    return v;
}

glm::vec2 pair(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2 || !j[key][0].is_number() ||
        !j[key][1].is_number())
        throw Fail{where + ": \"" + key + "\" must be two numbers"};
    const glm::vec2 v(j[key][0].get<float>(), j[key][1].get<float>());
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw Fail{where + ": \"" + key + "\" is not finite"};
    return v;
}

std::string text(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) throw Fail{where + ": \"" + key + "\" must be a string"};
    return j[key].get<std::string>();
}

const json& list(const json& doc, const char* key) {
    if (!doc.contains(key) || !doc[key].is_array()) throw Fail{std::string("\"") + key + "\" must be a list"};
    return doc[key];
}

float heading(const json& j, const std::string& where) {
    const float h = number(j, "heading", where);
    // Doorways and stretches follow the street grid.
    if (std::fmod(std::abs(h), 90.0f) != 0.0f || std::abs(h) > 360.0f)
        throw Fail{where + ": \"heading\" must be 0, 90, 180 or 270"};
    return h;
}
}  // namespace

CityZonesResult parse_city_zones(const std::string& source_text, const std::string& source) {
    CityZonesResult out;
    try {
        const json doc = json::parse(source_text);
        if (!doc.is_object()) throw Fail{"not a JSON object"};
        CityZones z;
        const json& interiors = list(doc, "interiors");
        for (std::size_t i = 0; i < interiors.size(); ++i) {
            const std::string w = "interiors[" + std::to_string(i) + "]";
            InteriorPlace p;
            p.name = text(interiors[i], "name", w);
            const std::string kind = text(interiors[i], "kind", w);
            if (kind == "shop")
                p.kind = InteriorKind::shop;
            else if (kind == "cafe")
                p.kind = InteriorKind::cafe;
            else
                throw Fail{w + ": \"kind\" must be \"shop\" or \"cafe\""};
            p.door = pair(interiors[i], "door", w);
            p.heading_deg = heading(interiors[i], w);
            p.floor_y = number(interiors[i], "floor_y", w);
            // Under the city, and above where a fallen player is caught.
            if (p.floor_y < -8.0f || p.floor_y > 10.0f) throw Fail{w + ": \"floor_y\" must be from -8 to 10"};
            z.interiors.push_back(std::move(p));
        }
        const json& no_exit = list(doc, "no_exit");
        for (std::size_t i = 0; i < no_exit.size(); ++i) {
            const std::string w = "no_exit[" + std::to_string(i) + "]";
            NoExitPlace p;
            p.name = text(no_exit[i], "name", w);
            p.center = pair(no_exit[i], "center", w);
            p.length = number(no_exit[i], "length", w);
            p.width = number(no_exit[i], "width", w);
            p.heading_deg = heading(no_exit[i], w);
            if (p.length < 10.0f || p.length > 400.0f || p.width < 3.0f || p.width > 30.0f)
                throw Fail{w + ": \"length\" must be 10 to 400 and \"width\" 3 to 30"};
            z.no_exit.push_back(std::move(p));
        }
        const json& sea = list(doc, "sea");
        for (std::size_t i = 0; i < sea.size(); ++i) {
            const std::string w = "sea[" + std::to_string(i) + "]";
            SeaPlace p;
            p.name = text(sea[i], "name", w);
            p.min = pair(sea[i], "min", w);
            p.max = pair(sea[i], "max", w);
            if (!(p.max.x > p.min.x && p.max.y > p.min.y)) throw Fail{w + ": \"max\" must lie beyond \"min\""};
            z.sea.push_back(std::move(p));
        }
        out.zones = std::move(z);
    } catch (const Fail& f) {
        out.error = source + ": " + f.message;
    } catch (const json::exception& e) {
        out.error = source + ": " + e.what();
    }
    return out;
}

CityZonesResult load_city_zones(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {std::nullopt, path.string() + ": cannot be opened"};
    std::ostringstream t;
    t << in.rdbuf();
    return parse_city_zones(t.str(), path.string());
}

std::filesystem::path city_zones_path() { return city_data_dir() / "zones.json"; }

}  // namespace talmesa
