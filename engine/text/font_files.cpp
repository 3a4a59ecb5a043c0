#include "engine/text/font_files.hpp"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "engine/text/font.hpp"

namespace talmesa {

namespace {
struct UiFonts {
    std::filesystem::path regular;
    std::filesystem::path bold;
};

std::filesystem::path match(FcConfig* config, std::string_view pattern) {
    std::filesystem::path found;
    const std::string name(pattern);
    if (FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()))) {
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* m = FcFontMatch(config, pat, &result)) {
            FcChar8* file = nullptr;
            std::error_code ec;
            FcLangSet* langs = nullptr;
            // fontconfig always answers with something; only a face that writes
            // Russian (and so English) will do for the game's texts.
            const bool writes_russian = FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch && langs &&
                                        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ru")) == FcLangEqual;
            if (writes_russian && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file &&
                std::filesystem::is_regular_file(reinterpret_cast<const char*>(file), ec))
                found = reinterpret_cast<const char*>(file);
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
    }
    return found;
}

// Its own configuration, freed after the questions: nothing of fontconfig
// stays behind (the leak checker watches the tests). Reading the
// configuration is most of the cost, so every question is asked of one.
std::vector<std::filesystem::path> fontconfig_matches(const std::vector<std::string_view>& patterns) {
    std::vector<std::filesystem::path> found(patterns.size());
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    for (std::size_t i = 0; i < patterns.size(); ++i) found[i] = match(config, patterns[i]);
    FcConfigDestroy(config);
    return found;
}
}  // namespace

std::filesystem::path fontconfig_match(std::string_view pattern) { return fontconfig_matches({pattern}).front(); }

const std::filesystem::path& ui_font_file(FontWeight weight) {
    static const UiFonts fonts = [] {
        const std::vector<std::filesystem::path> p = fontconfig_matches(
            {"DejaVu Sans:weight=regular:slant=roman:lang=ru", "DejaVu Sans:weight=bold:slant=roman:lang=ru"});
        return UiFonts{p[0].empty() ? std::filesystem::path(Font::default_regular_path) : p[0],
                       p[1].empty() ? std::filesystem::path(Font::default_bold_path) : p[1]};
    }();
    return weight == FontWeight::bold ? fonts.bold : fonts.regular;
}

}  // namespace talmesa
