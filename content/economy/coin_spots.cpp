/*
 * Reads the coin positions from a JSON file and checks every value before any are handed out.
 * load_coin_spots() takes in the whole text and passes it to parse_coin_spots(), with the path as
 * the name used in messages. The first fault ends the work through failure(), which returns a
 * message and no spots.
 */
#include "content/economy/coin_spots.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/city/city_layout.hpp"

namespace talmesa {

namespace {
// The message is never empty, so ok() is false for each result made here.
CoinSpotsResult failure(std::string_view source, std::string_view what) {
    CoinSpotsResult r;
    r.error = std::string(source) + ": " + std::string(what) + "; no coins in the city";
    return r;
}
}  // namespace

// Past this no coin stands in any city of ours, and a float no longer counts centimetres.
constexpr float kFarthest = 100000.0f;

CoinSpotsResult parse_coin_spots(std::string_view json_text, std::string_view source) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json_text);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // nlohmann prefixes "[json.exception.parse_error.101] "; the rest says where.
        if (const auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return failure(source, "not valid JSON: " + what);
    }
    if (!doc.is_object()) return failure(source, "expected an object at the top");
    const auto format = doc.find("format");
    // The order matters: the value is read only once it is known to exist and to be an integer. A
    // format written as 1.0 is refused.
    if (format == doc.end() || !format->is_number_integer() || format->get<int>() != 1)
        return failure(source, "\"format\" must be 1");
    const auto coins = doc.find("coins");
    if (coins == doc.end() || !coins->is_array()) return failure(source, "\"coins\" must be a list");

    // An empty list is valid and gives a result that is ok but has no spots.
    CoinSpotsResult out;
    out.spots.reserve(coins->size());
    for (std::size_t i = 0; i < coins->size(); ++i) {
        const nlohmann::json& entry = (*coins)[i];
        const std::string where = "coins[" + std::to_string(i) + "]";
        if (!entry.is_object()) return failure(source, where + " is not an object");
        const auto pos = entry.find("position");
        if (pos == entry.end() || !pos->is_array() || pos->size() != 3)
            return failure(source, where + ": \"position\" must be three numbers");
        glm::vec3 p{0.0f};
        for (int k = 0; k < 3; ++k) {
            const nlohmann::json& v = (*pos)[static_cast<std::size_t>(k)];
            if (!v.is_number()) return failure(source, where + ": \"position\" must be three numbers");
            p[k] = v.get<float>();
            // Tested after the narrowing to float, since a number such as 1e39 fits a double but
            // not a float.
            if (!std::isfinite(p[k])) return failure(source, where + ": \"position\" is not finite");
            // The limit applies to each coordinate, on both sides of zero; exactly 100000 still
            // passes.
            if (std::abs(p[k]) > kFarthest) return failure(source, where + ".position: out of range");
        }
        out.spots.push_back(p);
    }
    return out;
}

CoinSpotsResult load_coin_spots(const std::filesystem::path& path) {
    // Opened as binary so the parser gets the file's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path.string(), "cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parse_coin_spots(text.str(), path.string());
}

std::filesystem::path coin_spots_path() { return city_data_dir() / "coins.json"; }

}  // namespace talmesa
