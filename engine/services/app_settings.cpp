/*
 * Finds the data folder and reads the settings file over built-in defaults. read_app_settings is
 * all or nothing: one bad value discards the values already read. load_app_settings wraps it,
 * logging the error and carrying on with defaults.
 */
#include "engine/services/app_settings.hpp"

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace talmesa {

std::filesystem::path content_data_dir() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("TALMESA_DATA"); dir && *dir) return dir;
    return std::filesystem::path(TALMESA_SOURCE_DIR) / "content" / "data";
}

AppSettingsLoad read_app_settings(const std::filesystem::path& path) {
    AppSettingsLoad r;
    AppSettings& s = r.settings;
    // Resets settings, since some fields may already have been overwritten when a fault is found.
    auto fail = [&](const std::string& what) {
        r.settings = AppSettings{};
        r.error = path.string() + ": " + what;
        return r;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("not found");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // Drops the library's bracketed tag: "[json.exception.parse_error.101] parse error at..."
        // becomes "parse error at...".
        if (const auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return fail("not valid JSON: " + what);
    }
    if (!j.is_object()) return fail("expected an object at the top");
    std::string bad;
    // A missing key keeps its default. Only the first fault is kept, so the order of the calls
    // below decides which one is reported.
    auto text = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string())
                out = it->get<std::string>();
            else if (bad.empty())
                bad = std::string(key) + ": must be text";
        }
    };
    // Same rules as text(); both 0 and 3600 are accepted.
    auto seconds = [&](const char* key, double& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 3600)
                out = it->get<double>();
            else if (bad.empty())
                bad = std::string(key) + ": must be a number of seconds, 0 to 3600";
        }
    };
    text("app_identifier", s.app_identifier);
    text("maker_page_url", s.maker_page_url);
    text("privacy_policy_url", s.privacy_policy_url);
    text("store_page_url_prefix", s.store_page_url_prefix);
    text("connectivity_url", s.connectivity_url);
    seconds("advert_length_seconds", s.advert_length_seconds);
    seconds("advert_skippable_after", s.advert_skippable_after);
    if (!bad.empty()) return fail(bad);
    return r;
}

AppSettings load_app_settings(const std::filesystem::path& path, Log& log) {
    AppSettingsLoad r = read_app_settings(path);
    if (!r.ok()) log.line("settings: " + r.error + "; using built-in defaults");
    return r.settings;
}

}  // namespace talmesa
