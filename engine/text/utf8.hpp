#pragma once
// UTF-8 helpers for text the player types and text the game shows. Decoding
// never fails: every ill-formed stretch becomes U+FFFD, one per "maximal
// subpart" (the rule browsers and ICU follow), so a truncated character costs
// one replacement, not three, and the bytes after it still decode.
#include <cstddef>
#include <string>
#include <string_view>

namespace talmesa::utf8 {

inline constexpr char32_t replacement_character = 0xFFFD;
inline constexpr char32_t max_code_point = 0x10FFFF;

// Decodes the code point starting at `offset` (which must be < text.size())
// and moves `offset` past it: at least one byte, never past the end.
char32_t decode_next(std::string_view text, std::size_t& offset);

std::u32string decode(std::string_view text);
std::size_t code_point_count(std::string_view text);

// Surrogates and values above U+10FFFF are not characters: they encode as U+FFFD.
void append(std::string& out, char32_t code_point);
std::string encode(char32_t code_point);
std::string encode(std::u32string_view code_points);

// Length in UTF-16 code units, what the name rules count: a character outside
// the Basic Multilingual Plane (an emoji) is two, an invalid byte one.
std::size_t utf16_length(std::string_view text);

// Removes the last code point as decode() would see it (a backspace); returns
// false when `text` is empty.
bool pop_back(std::string& text);

}  // namespace talmesa::utf8
