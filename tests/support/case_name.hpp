#pragma once
// Readable names for parameterised cases: gtest takes letters, digits and
// '_' only, so "forward from rest" becomes "forward_from_rest" and 0.5 "0_5".
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

namespace talmesa::testing {

inline std::string case_name(std::string_view words) {
    std::string out;
    for (const char c : words) {
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (keep) out.push_back(c);
        else if (!out.empty() && out.back() != '_') out.push_back('_');
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "case" : out;
}

// A number as a name part: 0.3 -> "0_3", -20 -> "minus20".
inline std::string case_number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v < 0 ? -v : v);
    return (v < 0 ? "minus" : "") + case_name(text);
}

}  // namespace talmesa::testing
