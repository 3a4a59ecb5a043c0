// Reading a JSON object in parts gives what one parse of the whole text
// gives: the same document, or the same error at the same place.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/json_parts.hpp"

namespace talmesa {
namespace {

struct Case {
    const char* name;
    const char* text;
};

const Case kCases[] = {
    {"plain_members", R"({"a": 1, "b": [1, 2, {"c": null}], "d": {"e": true}, "f": "x"})"},
    {"brackets_and_commas_inside_strings", R"({"a": "}],{[", "b": ["]", "}", ","], "c": {"d": "{"}})"},
    {"escaped_quotes_and_a_trailing_backslash", R"({"a": "say \"hi\", then }", "b": "ends in \\", "c": 2})"},
    {"white_space_everywhere", " \n\t{ \"a\" :\n [ 1 ,2 ] \r\n, \"b\"\t: {}\n}\n "},
    {"escaped_key_goes_the_long_way", R"({"a\"b": 1, "c": 2})"},
    {"non_ascii_key_goes_the_long_way", "{\"\xc3\xa9t\xc3\xa9\": 1, \"b\": 2}"},
    {"unicode_in_values", "{\"a\": \"\xd0\x9c\xd0\xb8\xd1\x80 \\u00e9\", \"b\": [\"\\ud83d\\ude00\"]}"},
    {"duplicate_key_keeps_the_last", R"({"a": 1, "b": 2, "a": [3]})"},
    {"empty_object", "{}"},
    {"top_level_array", "[1, 2, 3]"},
    {"a_bad_value_in_a_middle_member", R"({"a": [1, 2], "b": [1, 2,, 3], "c": 4})"},
    {"a_bad_number", R"({"a": 01})"},
    {"a_control_character_in_a_string", "{\"a\": \"tab\there\"}"},
    {"invalid_utf8_in_a_value", "{\"a\": \"\xff\"}"},
    {"cut_short", R"({"a": [1, 2, {"b": 3)"},
    {"missing_colon", R"({"a" 1})"},
    {"trailing_comma", R"({"a": 1,})"},
    {"garbage_after_the_object", R"({"a": 1} x)"},
    {"two_objects", R"({"a": 1}{"b": 2})"},
    {"an_unclosed_string", R"({"a": "never ends})"},
    {"a_stray_closing_bracket", R"({"a": 1]})"},
    {"empty_text", ""},
    // A parse of its own skips a byte-order mark at its start; the whole text has none there.
    {"a_byte_order_mark_before_a_value", "{\"a\": \xef\xbb\xbf[1], \"b\": 2}"},
    {"a_byte_order_mark_before_the_last_value", "{\"a\": 1, \"b\": \xef\xbb\xbf" "2}"},
};

class JsonInParts : public ::testing::TestWithParam<Case> {};

TEST_P(JsonInParts, GivesWhatOneWholeParseGives) {
    const std::string text = GetParam().text;
    std::string whole_error, parts_error;
    nlohmann::json whole, parts;
    try {
        whole = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        whole_error = e.what();
    }
    // Every member is a part of its own, parsed on a worker thread.
    try {
        parts = parse_json_object_in_parts(text, 1, 8);
    } catch (const nlohmann::json::exception& e) {
        parts_error = e.what();
    }
    EXPECT_EQ(parts_error, whole_error);
    EXPECT_EQ(parts, whole);
}

INSTANTIATE_TEST_SUITE_P(Texts, JsonInParts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase {
    const char* name;
    const char* text;
    std::vector<std::pair<std::string, std::string>> members;  // empty: not split, parsed whole
};

// A split that is wrong but falls back to the whole parse still reads right,
// only slowly: what is split, and where, is checked on its own.
TEST(JsonInParts, SplitsAtTheTopLevelOnly) {
    const std::vector<SplitCase> cases = {
        {"nested", R"( {"a": {"x": [1, ","]}, "b" : "}" } )", {{"a", R"({"x": [1, ","]})"}, {"b", R"("}")"}}},
        {"escaped quote before a brace", R"({"a": "\"}", "b": 1})", {{"a", R"("\"}")"}, {"b", "1"}}},
        {"escaped backslash before the closing quote", R"({"a": "x\\", "b": [2]})",
         {{"a", R"("x\\")"}, {"b", "[2]"}}},
        {"scalars", R"({"n": -1.5e3, "t": true, "z": null})", {{"n", "-1.5e3"}, {"t", "true"}, {"z", "null"}}},
        {"escaped key", R"({"a\"b": 1})", {}},
        {"array at the top", "[1]", {}},
        {"empty value", R"({"a": , "b": 1})", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto members = split_json_object(c.text);
        ASSERT_EQ(members.size(), c.members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i].key, c.members[i].first);
            EXPECT_EQ(members[i].value, c.members[i].second);
        }
    }
}

}  // namespace
}  // namespace talmesa
