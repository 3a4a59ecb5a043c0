#include "engine/text/font_files.hpp"

#include <string>
#include <system_error>

#include <fontconfig/fontconfig.h>

#include "engine/text/font.hpp"

namespace talmesa {

std::filesystem::path fontconfig_match(std::string_view pattern) {
    // Its own configuration, freed after the question: nothing of fontconfig
    // stays behind (the leak checker watches the tests).
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::filesystem::path found;
    const std::string name(pattern);
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))) {
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pat, &result)) {
            FcChar8* file = nullptr;
            std::error_code ec;
            FcLangSet* langs = nullptr;
            // fontconfig always answers with something; only a face that writes
            // Russian (and so English) will do for the game's texts.
            const bool writes_russian = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                                        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ru")) == FcLangEqual;
            if (writes_russian && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file &&
                std::filesystem::is_regular_file(reinterpret_cast<const char*>(file), ec))
                found = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    return found;
}

const std::filesystem::path& ui_font_file(FontWeight weight) {
    static const std::filesystem::path regular = [] {
        std::filesystem::path p = fontconfig_match("DejaVu Sans:weight=regular:slant=roman:lang=ru");
        return p.empty() ? std::filesystem::path(Font::default_regular_path) : p;
    }();
    static const std::filesystem::path bold = [] {
        std::filesystem::path p = fontconfig_match("DejaVu Sans:weight=bold:slant=roman:lang=ru");
        return p.empty() ? std::filesystem::path(Font::default_bold_path) : p;
    }();
    return weight == FontWeight::bold ? bold : regular;
}

}  // namespace talmesa
