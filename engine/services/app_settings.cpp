#include "engine/services/app_settings.hpp"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace talmesa {

std::filesystem::path content_data_dir() {
    if (const char* dir = std::getenv("TALMESA_DATA"); dir && *dir) return dir;
    return std::filesystem::path(TALMESA_SOURCE_DIR) / "content" / "data";
}

AppSettings load_app_settings(const std::filesystem::path& path, Log& log) {
    AppSettings s;
    std::ifstream in(path);
    if (!in) {
        log.line("settings: " + path.string() + " not found, using built-in defaults");
        return s;
    }
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log.line("settings: " + path.string() + " is not valid JSON, using built-in defaults");
        return s;
    }
    auto text = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string())
                out = it->get<std::string>();
            else
                log.line(std::string("settings: ") + key + " must be text; ignored");
        }
    };
    auto number = [&](const char* key, double& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_number() && it->get<double>() >= 0)
                out = it->get<double>();
            else
                log.line(std::string("settings: ") + key + " must be a number of seconds; ignored");
        }
    };
    text("app_identifier", s.app_identifier);
    text("maker_page_url", s.maker_page_url);
    text("privacy_policy_url", s.privacy_policy_url);
    text("store_page_url_prefix", s.store_page_url_prefix);
    text("connectivity_url", s.connectivity_url);
    number("advert_length_seconds", s.advert_length_seconds);
    number("advert_skippable_after", s.advert_skippable_after);
    return s;
}

}  // namespace talmesa
