// Finding the UI's fonts: fontconfig's answer, checked for Russian glyphs,
// and the fallback when it has none.
#include "engine/text/font_files.hpp"

#include <gtest/gtest.h>

#include "engine/text/font.hpp"

namespace talmesa {
namespace {

// Passes only where the DejaVu Sans files are installed. The style string labels a failure and is
// not compared itself.
TEST(TextFontFiles, TheUiFontsAreDejaVuSansRegularAndBoldWithCyrillic) {
    struct Case {
        FontWeight weight;
        const char* style;
    };
    for (const Case& c : {Case{FontWeight::regular, "Book"}, Case{FontWeight::bold, "Bold"}}) {
        SCOPED_TRACE(c.style);
        FontLoadResult loaded = Font::load(ui_font_file(c.weight));
        // Stops the test on a failed load, because the lines below go through loaded.font.
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(loaded.font->family_name(), "DejaVu Sans");
        EXPECT_TRUE(loaded.font->has_glyph(U'Ж'));
        EXPECT_TRUE(loaded.font->has_glyph(U'₽'));
    }
    EXPECT_NE(ui_font_file(FontWeight::regular), ui_font_file(FontWeight::bold));
    // Comparing addresses shows that both calls return a reference to one object, which equal
    // paths alone would not.
    EXPECT_EQ(&ui_font_file(FontWeight::bold), &ui_font_file(FontWeight::bold)) << "asked once, then remembered";
}

TEST(TextFontFiles, FontconfigFindsTheFilesWhereverTheSystemKeepsThem) {
    const std::filesystem::path bold = fontconfig_match("DejaVu Sans:weight=bold:slant=roman:lang=ru");
    ASSERT_FALSE(bold.empty());
    // Only the file name is compared, since the folder differs between systems.
    EXPECT_EQ(bold.filename(), "DejaVuSans-Bold.ttf");
}

}  // namespace
}  // namespace talmesa
