#include "engine/text/utf8.hpp"

namespace talmesa::utf8 {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The well-formed ranges: the lead byte fixes the sequence length and the range
// allowed for the second byte (which rules out overlong forms, surrogates and
// values past U+10FFFF); later bytes are any continuation byte.
struct LeadInfo {
    int length;  // 0: never valid as a lead byte
    unsigned char second_min;
    unsigned char second_max;
};

LeadInfo lead_info(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead < 0xC2) return {0, 0, 0};  // continuation or overlong 2-byte lead
    if (lead < 0xE0) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead < 0xF0) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead < 0xF4) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

char32_t decode_next(std::string_view text, std::size_t& offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    const LeadInfo info = lead_info(lead);
    ++offset;
    if (info.length == 1) return lead;
    if (info.length == 0) return replacement_character;

    char32_t code_point = lead & (0xFF >> (info.length + 1));
    for (int i = 1; i < info.length; ++i) {
        if (offset >= text.size()) return replacement_character;
        const auto byte = static_cast<unsigned char>(text[offset]);
        const bool ok = i == 1 ? byte >= info.second_min && byte <= info.second_max
                               : is_continuation(byte);
        // The offending byte is not consumed: it may start the next character.
        if (!ok) return replacement_character;
        code_point = (code_point << 6) | (byte & 0x3F);
        ++offset;
    }
    return code_point;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(decode_next(text, i));
    return out;
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) decode_next(text, i);
    return count;
}

void append(std::string& out, char32_t cp) {
    if (cp > max_code_point || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacement_character;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(char32_t code_point) {
    std::string out;
    append(out, code_point);
    return out;
}

std::string encode(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (char32_t cp : code_points) append(out, cp);
    return out;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) units += decode_next(text, i) >= 0x10000 ? 2 : 1;
    return units;
}

bool pop_back(std::string& text) {
    if (text.empty()) return false;
    // A byte that is not a continuation byte always starts a new unit when
    // decoding from the front, so the last unit starts at the last such byte
    // within reach (a sequence is at most four bytes) -- provided decoding from
    // there runs to the end. Otherwise the last byte is a unit of its own
    // (a stray continuation byte).
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           is_continuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    std::size_t end = start;
    decode_next(text, end);
    text.erase(end == text.size() ? start : text.size() - 1);
    return true;
}

}  // namespace talmesa::utf8
