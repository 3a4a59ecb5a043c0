#pragma once
// Addresses and identifiers the game uses. None is written in code: they live
// in content/data/settings.json, so a build for another store changes a file.
#include <filesystem>
#include <string>
#include <vector>

namespace talmesa {

class Log;

struct AppSettings {
    std::string app_identifier = "com.talmesa.citygame";
    std::string maker_page_url;          // the maker's page in the app store ("Other games")
    std::string privacy_policy_url;      // opened from the settings screen
    std::string store_page_url_prefix;   // + app_identifier = this app's store page
    std::string connectivity_url;        // a small public page fetched to test the connection
    double advert_length_seconds = 15.0; // how long the in-game advert plays
    double advert_skippable_after = 5.0;

    std::string store_page_url() const { return store_page_url_prefix + app_identifier; }
};

// Where the game's data files (city, texts, settings) are, and how that was found.
struct ContentDataLookup {
    std::filesystem::path dir;                // empty when none was found
    std::string from;                         // "TALMESA_DATA", "install", "build tree"
    std::vector<std::filesystem::path> tried; // every place looked at, in order
    std::string error() const;                // what to tell the player when `dir` is empty
};

// $TALMESA_DATA when set; else the installed folder beside the binary's prefix
// (<prefix>/bin/talmesa reads <prefix>/share/talmesa); else, in a build tree,
// the folder named by the `talmesa-data.path` file CMake writes next to each
// binary it builds there (the source tree's content/data). Nothing of the
// source tree's place is compiled in, so an installed game never reads it.
ContentDataLookup find_content_data();
// find_content_data().dir, or the first place tried when there is none (so
// what is read from it fails naming a path that says where it looked).
std::filesystem::path content_data_dir();

struct AppSettingsLoad {
    AppSettings settings;  // the defaults above where the file failed
    std::string error;     // "FILE: where: what"; empty when the file was good
    bool ok() const { return error.empty(); }
};

// Reads `path`: every fault names the file and the place.
AppSettingsLoad read_app_settings(const std::filesystem::path& path);
// The same; a missing or malformed file is logged and the defaults above are used.
AppSettings load_app_settings(const std::filesystem::path& path, Log& log);

}  // namespace talmesa
