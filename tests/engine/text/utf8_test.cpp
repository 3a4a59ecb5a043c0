#include "engine/text/utf8.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace talmesa {
namespace {

constexpr char32_t bad = utf8::replacement_character;

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u32string expected;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c) { return out << c.name; }

class TextUtf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TextUtf8Decode, DecodesToExpectedCodePoints) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(utf8::decode(c.bytes), c.expected);
    EXPECT_EQ(utf8::code_point_count(c.bytes), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    TextTable, TextUtf8Decode,
    ::testing::Values(
        DecodeCase{"empty", "", U""},
        DecodeCase{"ascii", "Max", U"Max"},
        DecodeCase{"embedded_nul", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        DecodeCase{"two_byte_cyrillic", "\xD0\x81\xD1\x91", U"Ёё"},
        DecodeCase{"two_byte_lowest", "\xC2\x80", U"\u0080"},
        DecodeCase{"three_byte_rouble", "\xE2\x82\xBD", U"₽"},
        DecodeCase{"three_byte_lowest", "\xE0\xA0\x80", U"\u0800"},
        DecodeCase{"three_byte_last_before_surrogates", "\xED\x9F\xBF", U"\uD7FF"},
        DecodeCase{"four_byte_emoji", "\xF0\x9F\x9A\x97", U"\U0001F697"},
        DecodeCase{"four_byte_highest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        DecodeCase{"mixed", "a\xD0\xB9\xE2\x82\xBD\xF0\x9F\x98\x80z", U"aй₽\U0001F600z"},
        // A truncated character is one replacement, and what follows survives.
        DecodeCase{"truncated_two_at_end", "a\xD0", U"a\uFFFD"},
        DecodeCase{"truncated_three_at_end", "\xE2\x82", U"\uFFFD"},
        DecodeCase{"truncated_four_at_end", "\xF0\x9F\x98", U"\uFFFD"},
        DecodeCase{"truncated_four_then_ascii", "\xF0\x9F\x98" "A", U"\uFFFDA"},
        DecodeCase{"truncated_then_valid", "\xD0\xD0\xB9", U"\uFFFDй"},
        // Overlong forms: no byte of them makes a valid prefix.
        DecodeCase{"overlong_two", "\xC0\xAF", U"\uFFFD\uFFFD"},
        DecodeCase{"overlong_two_c1", "\xC1\xBF", U"\uFFFD\uFFFD"},
        DecodeCase{"overlong_three", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"overlong_four", "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"never_a_lead", "\xF5\xFE\xFF", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"stray_continuation", "a\x80" "b", U"a\uFFFDb"},
        DecodeCase{"stray_continuations", "\xBF\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"continuation_after_complete", "\xD0\xB9\x80", U"й\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextUtf8Bounds, NeverReadsPastTheView) {
    // The byte after the view would complete the rouble sign; it must not be looked at.
    const std::string buffer = "x\xE2\x82\xBD";
    EXPECT_EQ(utf8::decode(std::string_view(buffer.data(), 3)), U"x\uFFFD");
    std::size_t offset = 1;
    EXPECT_EQ(utf8::decode_next(std::string_view(buffer.data(), 3), offset), bad);
    EXPECT_EQ(offset, 3u);
}

TEST(TextUtf8Encode, RoundTripsAtEveryLengthBoundary) {
    const std::vector<std::pair<char32_t, std::size_t>> cases = {
        {0x00, 1}, {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xD7FF, 3}, {0xE000, 3},
        {0xFFFF, 3}, {0x10000, 4}, {0x1F697, 4}, {0x10FFFF, 4}};
    for (const auto& [cp, length] : cases) {
        const std::string bytes = utf8::encode(cp);
        EXPECT_EQ(bytes.size(), length) << std::hex << static_cast<std::uint32_t>(cp);
        EXPECT_EQ(utf8::decode(bytes), std::u32string(1, cp)) << std::hex << static_cast<std::uint32_t>(cp);
    }
}

TEST(TextUtf8Encode, NonCharactersBecomeReplacement) {
    for (char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        EXPECT_EQ(utf8::encode(cp), "\xEF\xBF\xBD") << std::hex << static_cast<std::uint32_t>(cp);
    }
    EXPECT_EQ(utf8::encode(U"мой гараж ₽"), "мой гараж ₽");
}

struct Utf16Case {
    std::string text;
    std::size_t units;
};

TEST(TextUtf8Utf16Length, CountsCodeUnits) {
    const std::vector<Utf16Case> cases = {
        {"", 0},
        {"Max", 3},
        {"Аня", 3},
        {"\xF0\x9F\x98\x80", 2},                // one emoji is a surrogate pair
        {"\xEF\xBF\xBF\xF0\x90\x80\x80", 3},    // U+FFFF is one unit, U+10000 the first pair
        {"Ёлка\xF0\x9F\x9A\x97", 6},
        {"₽ 100", 5},
        {"\xFF", 1},                            // an invalid byte is one replacement
        {"\xF0\x9F\x98", 1},                    // a truncated emoji is one replacement
    };
    for (const Utf16Case& c : cases) EXPECT_EQ(utf8::utf16_length(c.text), c.units) << c.text;
}

struct BackspaceCase {
    std::string before;
    std::string after;
};

TEST(TextUtf8Backspace, RemovesOneWholeCodePoint) {
    const std::vector<BackspaceCase> cases = {
        {"abc", "ab"},
        {"Аня", "Ан"},
        {"a₽", "a"},
        {"x\xF0\x9F\x98\x80", "x"},
        {"Ё", ""},
        {"a\x80", "a"},                  // a stray continuation is its own character
        {"a\xE2\x82", "a"},              // a truncated character goes at once
        {"\xD0\xB9\x80", "\xD0\xB9"},    // the stray byte, not the letter before it
        {"\x80\x80\x80\x80\x80", "\x80\x80\x80\x80"},
    };
    for (const BackspaceCase& c : cases) {
        std::string text = c.before;
        EXPECT_TRUE(utf8::pop_back(text)) << c.before;
        EXPECT_EQ(text, c.after) << c.before;
    }
    std::string empty;
    EXPECT_FALSE(utf8::pop_back(empty));
    EXPECT_TRUE(empty.empty());
}

TEST(TextUtf8Backspace, AgreesWithDecodingOnMalformedText) {
    // Whatever the bytes, a backspace removes exactly the last character the
    // decoder (and so the screen) shows, repeatedly down to nothing.
    std::vector<std::string> inputs = {
        "Привет, Max! \xF0\x9F\x98\x80",
        "\xE2\x82\xBD\x80\xBF",
        "\xF0\x9F\x98\xD0\xB9\xC0\xAF",
        "\xED\xA0\x80z\xF4\x90\x80\x80",
        "\xE0\x80\xAF\xF0\x9F",
    };
    // Plus strings drawn (with a fixed seed) from the bytes where the rules
    // change: leads of each length, the edges of the continuation ranges.
    const unsigned char interesting[] = {'a', 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                         0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(interesting) - 1);
    std::uniform_int_distribution<int> length(1, 12);
    for (int n = 0; n < 500; ++n) {
        std::string bytes;
        for (int i = length(random); i > 0; --i) bytes.push_back(static_cast<char>(interesting[pick(random)]));
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        std::string text = input;
        std::u32string shown = utf8::decode(text);
        while (!shown.empty()) {
            ASSERT_TRUE(utf8::pop_back(text));
            shown.pop_back();
            ASSERT_EQ(utf8::decode(text), shown) << "from " << testing::PrintToString(input);
        }
        EXPECT_TRUE(text.empty());
    }
}

}  // namespace
}  // namespace talmesa
