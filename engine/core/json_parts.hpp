#pragma once
// Reads a large JSON object with its biggest members parsed side by side on
// worker threads. The result, and any error, is exactly what one
// nlohmann::json::parse of the whole text gives: whenever a part does not
// parse, the whole text is parsed again in one go, so the error names the
// place in the file.
#include <cstddef>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace talmesa {

struct JsonMemberSpan {
    std::string_view key;    // the raw text between the key's quotes (escapes kept)
    std::string_view value;  // the member's value, as written
};

// The members of the object `text` holds, in order, found by a scan that
// knows strings and nesting but checks nothing else. Empty when the text is
// not one object with at least one member (leading and trailing white space
// allowed), or when a key has escapes in it.
std::vector<JsonMemberSpan> split_json_object(std::string_view text);

// Members of at least `min_part_bytes` are parsed on worker threads (at most
// `max_threads` of them at once beside the caller); the rest by the caller.
// Throws what nlohmann::json::parse(text) throws.
nlohmann::json parse_json_object_in_parts(std::string_view text, std::size_t min_part_bytes = 64 * 1024,
                                          unsigned max_threads = 3);

}  // namespace talmesa
