/*
 * Screens addresses before they reach the system and derives a language code from locale settings.
 * Both open_url versions go through is_openable_url first; one then hands the address to SDL, the
 * other records it in opened. The SDL language lookup asks SDL before the environment and cuts
 * either answer down with language_code_of_locale.
 */
#include "engine/services/device.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL.h>

namespace talmesa {

bool is_openable_url(std::string_view url) {
    auto starts = [&](std::string_view prefix) { return url.substr(0, prefix.size()) == prefix; };
    if (!(starts("https://") || starts("http://") || starts("market://"))) return false;
    // Nothing that a launcher could read as a second argument or an option.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::string language_code_of_locale(std::string_view locale) {
    std::string code;
    // Stops at the first character that is not a letter: "C.UTF-8" leaves "c", which then counts
    // as no language.
    for (char c : locale) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // "C" and "POSIX" name no language.
    if (code == "c" || code == "posix") return "";
    return code;
}

std::string SdlDeviceServices::language() const {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string code = locales[0].language ? language_code_of_locale(locales[0].language) : "";
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var); v && *v) {
            std::string code = language_code_of_locale(v);
            // An unusable value does not end the search: with LC_ALL=C, LANG=uk_UA.UTF-8 still
            // gives "uk".
            if (!code.empty()) return code;
        }
    }
    return "";
}

bool SdlDeviceServices::open_url(std::string_view url) {
    if (!is_openable_url(url)) return false;
    // SDL starts the desktop's opener directly, never through a shell.
    return SDL_OpenURL(std::string(url).c_str()) == 0;
}

bool ScriptedDeviceServices::open_url(std::string_view url) {
    if (!is_openable_url(url)) return false;
    opened.emplace_back(url);
    return true;
}

}  // namespace talmesa
