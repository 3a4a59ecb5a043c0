/*
 * Finds the folder with the game's data and reads the JSON settings file, two jobs that share no
 * state. The folder search goes from an environment variable to the installed layout to a pointer
 * file beside the binary, and records each candidate so that a failure can list them. Settings are
 * all or nothing: one bad value brings back the defaults for the whole set, with the reason in the
 * result. Failures are reported in the returned values, and load_app_settings also logs them.
 */
#include "engine/services/app_settings.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace talmesa {

namespace {

// The folder of the running binary ("" when the system will not say).
const std::filesystem::path& binary_dir() {
    // Worked out on the first call and kept. The error_code form yields an empty path instead of
    // throwing, which find_content_data takes as the end of its search.
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path() : exe.parent_path();
    }();
    return dir;
}

// The one line of a `talmesa-data.path` file, or "" when there is none.
std::filesystem::path read_pointer(const std::filesystem::path& file) {
    // A missing file, an empty one and a line of spaces all give an empty path. A relative path
    // would be resolved against the working directory, not the binary's folder.
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// A path that is missing or cannot be examined counts as no folder, without an exception.
bool is_folder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

}  // namespace

std::string ContentDataLookup::error() const {
    if (!dir.empty()) return {};
    std::string s = "the game's data files are not found; looked in";
    for (std::size_t i = 0; i < tried.size(); ++i) s += (i ? ", " : " ") + tried[i].string();
    // tried stays empty only when binary_dir() is empty and TALMESA_DATA is unset or blank.
    if (tried.empty()) s += " nowhere (the binary's folder is unknown)";
    return s + ". Install the game with `cmake --install`, or set TALMESA_DATA to the folder with city.json";
}

ContentDataLookup find_content_data() {
    ContentDataLookup r;
    if (const char* env = std::getenv("TALMESA_DATA"); env && *env) {
        // Asked for by name: that folder or none, never another one quietly.
        r.tried.emplace_back(env);
        if (is_folder(env)) r.dir = env, r.from = "TALMESA_DATA";
        return r;
    }
    const std::filesystem::path& bin = binary_dir();
    if (bin.empty()) return r;
    // The ".." parts are folded as text, without following links: /opt/game/bin joined with
    // ../share becomes /opt/game/share.
    const std::filesystem::path installed = (bin / TALMESA_DATA_FROM_BIN).lexically_normal();
    r.tried.push_back(installed);
    if (is_folder(installed)) {
        r.dir = installed;
        r.from = "install";
        return r;
    }
    const std::filesystem::path pointer = bin / "talmesa-data.path";
    // Without a pointer file, tried holds just the installed folder, so the error text does not
    // mention a build tree.
    if (const std::filesystem::path tree = read_pointer(pointer); !tree.empty()) {
        r.tried.push_back(tree);
        if (is_folder(tree)) {
            r.dir = tree;
            r.from = "build tree";
        }
    }
    return r;
}

// Gives a path even when the search failed, so the result may not exist. The first candidate is
// then used, so later file errors name the preferred place.
std::filesystem::path content_data_dir() {
    ContentDataLookup r = find_content_data();
    if (!r.dir.empty()) return r.dir;
    return r.tried.empty() ? std::filesystem::path("share/talmesa") : r.tried.front();
}

AppSettingsLoad read_app_settings(const std::filesystem::path& path) {
    AppSettingsLoad r;
    AppSettings& s = r.settings;
    // Resetting first drops values already copied from the file, so callers get no mix of file and
    // defaults.
    auto fail = [&](const std::string& what) {
        r.settings = AppSettings{};
        r.error = path.string() + ": " + what;
        return r;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail("not found");
    // A folder or a device in its place cannot be read as text: say so, do not throw mid-read.
    if (!std::filesystem::is_regular_file(path, ec)) return fail("cannot read: not a file");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    if (in) contents << in.rdbuf();
    // An empty file gets past this, because only contents is marked as failed, and is then
    // rejected as invalid JSON.
    if (!in || in.bad()) return fail("cannot read");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(contents.str());
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // Drops the library's leading tag, such as "[json.exception.parse_error.101] ", and keeps
        // the readable part.
        if (const auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
        return fail("not valid JSON: " + what);
    }
    if (!j.is_object()) return fail("expected an object at the top");
    // Keeps the first problem only, in the order of the calls below. An absent key leaves its
    // default, while a null is an error.
    std::string bad;
    auto text = [&](const char* key, std::string& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (it->is_string())
                out = it->get<std::string>();
            else if (bad.empty())
                bad = std::string(key) + ": must be text";
        }
    };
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
    // Checked after all keys, since a good value may follow a bad one.
    if (!bad.empty()) return fail(bad);
    return r;
}

AppSettings load_app_settings(const std::filesystem::path& path, Log& log) {
    AppSettingsLoad r = read_app_settings(path);
    if (!r.ok()) log.line("settings: " + r.error + "; using built-in defaults");
    return r.settings;
}

}  // namespace talmesa
