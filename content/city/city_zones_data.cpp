/*
 * Turns the JSON text that describes the city's zones into a checked CityZones, or into one error
 * message naming the source and the place. load_city_zones reads the file and hands its text to
 * parse_city_zones, which walks the three lists with `each` and picks out values with the small
 * readers above it. Those readers throw Fail on the first bad value. The parser catches it, so a
 * bad document comes back as a result with no zones and not as an exception.
 */
#include "content/city/city_zones_data.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/city/city_layout.hpp"

namespace talmesa {

namespace {
using nlohmann::json;

// Carries a message from a reader up to parse_city_zones, which catches it and puts the source
// name in front. It must not leave this file.
struct Fail {
    std::string message;
};

// Past this no zone stands in any city of ours, and a float no longer counts centimetres.
constexpr float kFarthest = 100000.0f;

// Checks the type before converting, so a quoted "12" is refused, not converted. No range is
// applied here: callers that need one test the returned value themselves.
float number(const json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key) || !j[key].is_number()) throw Fail{where + ": \"" + key + "\" must be a number"};
    const float v = j[key].get<float>();
    // A number that JSON can hold may still be too big for a float: 1e39 turns into infinity and
    // is stopped here.
    if (!std::isfinite(v)) throw Fail{where + ": \"" + key + "\" is not finite"};
    return v;
}

// Reads a ground position written as [x, z]; z lands in the vector's y. Exactly two numbers are
// accepted, each within kFarthest of zero, limit included.
glm::vec2 pair(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_array() || j[key].size() != 2 || !j[key][0].is_number() ||
        !j[key][1].is_number())
        throw Fail{where + ": \"" + key + "\" must be two numbers"};
    const glm::vec2 v(j[key][0].get<float>(), j[key][1].get<float>());
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) throw Fail{where + ": \"" + key + "\" is not finite"};
    if (std::abs(v.x) > kFarthest || std::abs(v.y) > kFarthest) throw Fail{where + ": \"" + key + "\" is out of range"};
    return v;
}

std::string text(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key) || !j[key].is_string()) throw Fail{where + ": \"" + key + "\" must be a string"};
    return j[key].get<std::string>();
}

// Calls `read(entry, where)` for each entry of the list `key`, each an
// object of named values; `where` names it in messages ("sea[2]").
template <typename Read>
void each(const json& doc, const char* key, Read read) {
    // A list must be present even when the city has no such zone; an empty list passes and `read`
    // is never called. The test also has to come before the lookup, because operator[] on a const
    // json must not be given a missing key.
    if (!doc.contains(key) || !doc[key].is_array()) throw Fail{std::string("\"") + key + "\" must be a list"};
    const json& list = doc[key];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!list[i].is_object()) throw Fail{where + " is not an object"};
        read(list[i], where);
    }
}

// Accepts quarter turns and returns them as written, without wrapping: -90 stays -90 and 360 stays
// 360. 45 fails the remainder test, while 450 passes it and is stopped by the limit of 360.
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
        json doc;
        try {
            doc = json::parse(source_text);
        } catch (const json::exception& e) {
            // Keeps only what follows the first "] ", so the message starts with the parser's own
            // words. Text without that mark is kept whole.
            std::string what = e.what();
            // nlohmann prefixes "[json.exception.parse_error.101] "; the rest says where.
            if (const auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
            throw Fail{"not valid JSON: " + what};
        }
        if (!doc.is_object()) throw Fail{"expected an object at the top"};
        // Looked up with find, so a missing key gives the same message as a wrong value. The
        // number must be written as an integer: 1.0 is refused.
        const auto format = doc.find("format");
        if (format == doc.end() || !format->is_number_integer() || format->get<int>() != 1)
            throw Fail{"\"format\" must be 1"};
        CityZones z;
        each(doc, "interiors", [&](const json& place, const std::string& w) {
            InteriorPlace p;
            p.name = text(place, "name", w);
            const std::string kind = text(place, "kind", w);
            if (kind == "shop")
                p.kind = InteriorKind::shop;
            else if (kind == "cafe")
                p.kind = InteriorKind::cafe;
            else
                throw Fail{w + ": \"kind\" must be \"shop\" or \"cafe\""};
            p.door = pair(place, "door", w);
            p.heading_deg = heading(place, w);
            p.floor_y = number(place, "floor_y", w);
            // Under the city, and above where a fallen player is caught.
            if (p.floor_y < -8.0f || p.floor_y > 10.0f) throw Fail{w + ": \"floor_y\" must be from -8 to 10"};
            z.interiors.push_back(std::move(p));
        });
        each(doc, "no_exit", [&](const json& place, const std::string& w) {
            NoExitPlace p;
            p.name = text(place, "name", w);
            p.center = pair(place, "center", w);
            p.length = number(place, "length", w);
            p.width = number(place, "width", w);
            p.heading_deg = heading(place, w);
            if (p.length < 10.0f || p.length > 400.0f || p.width < 3.0f || p.width > 30.0f)
                throw Fail{w + ": \"length\" must be 10 to 400 and \"width\" 3 to 30"};
            z.no_exit.push_back(std::move(p));
        });
        each(doc, "sea", [&](const json& place, const std::string& w) {
            SeaPlace p;
            p.name = text(place, "name", w);
            p.min = pair(place, "min", w);
            p.max = pair(place, "max", w);
            // Both sides need a positive extent, so an area from (0, 0) to (0, 5) is refused for
            // having no width in x.
            if (!(p.max.x > p.min.x && p.max.y > p.min.y)) throw Fail{w + ": \"max\" must lie beyond \"min\""};
            z.sea.push_back(std::move(p));
        });
        // Set only once all three lists have been read. A failure in the last entry therefore
        // leaves `zones` empty, and no half-read set gets out.
        out.zones = std::move(z);
    } catch (const Fail& f) {
        out.error = source + ": " + f.message;
    } catch (const json::exception& e) {
        // Catches what the library itself throws outside the parse step, so callers still get an
        // error in the result.
        out.error = source + ": " + e.what();
    }
    return out;
}

// Every failure comes back in the result with the path in front. The error_code forms of the file
// checks keep a refused lookup from throwing.
CityZonesResult load_city_zones(const std::filesystem::path& path) {
    auto fail = [&](const char* what) { return CityZonesResult{std::nullopt, path.string() + ": " + what}; };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail("not found");
    // A folder or a device in its place cannot be read as text: say so, do not throw mid-read.
    if (!std::filesystem::is_regular_file(path, ec)) return fail("cannot read: not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::ostringstream t;
    // An empty file copies no characters, which marks `t` as failed but not `in`; the parser then
    // gets empty text and reports it as invalid JSON.
    t << in.rdbuf();
    if (in.bad()) return fail("cannot read");
    return parse_city_zones(t.str(), path.string());
}

std::filesystem::path city_zones_path() { return city_data_dir() / "zones.json"; }

}  // namespace talmesa
