#include "engine/core/json_parts.hpp"

#include <future>
#include <optional>
#include <system_error>
#include <vector>

namespace talmesa {

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the string whose opening quote is at `at`: the index of its closing quote.
std::optional<std::size_t> string_end(std::string_view t, std::size_t at) {
    for (std::size_t i = at + 1; i < t.size(); ++i) {
        if (t[i] == '\\') {
            ++i;
            continue;
        }
        if (t[i] == '"') return i;
    }
    return std::nullopt;
}

// One past the end of the value that starts at `at`: where, outside strings
// and at the value's own level, a ',' or '}' comes.
std::optional<std::size_t> value_end(std::string_view t, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            const auto e = string_end(t, i);
            if (!e) return std::nullopt;
            i = *e;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0) return c == '}' ? std::optional<std::size_t>(i) : std::nullopt;
            --depth;
        } else if (c == ',' && depth == 0) {
            return i;
        }
    }
    return std::nullopt;
}

nlohmann::json parse_whole(std::string_view text) { return nlohmann::json::parse(text.begin(), text.end()); }
}  // namespace

std::vector<JsonMemberSpan> split_json_object(std::string_view t) {
    std::vector<JsonMemberSpan> members;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < t.size() && is_space(t[i])) ++i;
    };
    skip();
    if (i >= t.size() || t[i] != '{') return {};
    ++i;
    while (true) {
        skip();
        if (i >= t.size() || t[i] != '"') return {};
        const auto key_end = string_end(t, i);
        if (!key_end) return {};
        const std::string_view key = t.substr(i + 1, *key_end - i - 1);
        // Plain keys only: anything an unescaping or a UTF-8 check could change goes the long way.
        for (char c : key)
            if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) return {};
        i = *key_end + 1;
        skip();
        if (i >= t.size() || t[i] != ':') return {};
        ++i;
        skip();
        // A value starts with one of these; a parse of the value alone would
        // also take a byte-order mark before it, which the whole text refuses.
        if (i >= t.size() || std::string_view("{[\"-0123456789tfn").find(t[i]) == std::string_view::npos) return {};
        const auto end = value_end(t, i);
        if (!end) return {};
        std::size_t last = *end;
        while (last > i && is_space(t[last - 1])) --last;
        if (last == i) return {};
        members.push_back({key, t.substr(i, last - i)});
        i = *end;
        if (t[i] == '}') break;
        ++i;  // the comma
    }
    ++i;
    skip();
    if (i != t.size()) return {};
    return members;
}

nlohmann::json parse_json_object_in_parts(std::string_view text, std::size_t min_part_bytes, unsigned max_threads) {
    const std::vector<JsonMemberSpan> members = split_json_object(text);
    if (members.empty()) return parse_whole(text);

    // An empty optional marks a part that did not parse.
    std::vector<std::optional<nlohmann::json>> values(members.size());
    auto parse_part = [&](std::size_t k) {
        try {
            values[k] = parse_whole(members[k].value);
        } catch (const nlohmann::json::exception&) {
            values[k].reset();
        }
    };
    std::vector<std::future<void>> workers;
    std::vector<std::size_t> mine;
    for (std::size_t k = 0; k < members.size(); ++k) {
        bool handed_over = false;
        if (members[k].value.size() >= min_part_bytes && workers.size() < max_threads) {
            try {
                workers.push_back(std::async(std::launch::async, parse_part, k));
                handed_over = true;
            } catch (const std::system_error&) {
                // No thread to be had: this one reads it.
            }
        }
        if (!handed_over) mine.push_back(k);
    }
    for (std::size_t k : mine) parse_part(k);
    for (auto& w : workers) w.get();

    nlohmann::json doc = nlohmann::json::object();
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (!values[k]) return parse_whole(text);  // throws, naming the place in the whole file
        doc[std::string(members[k].key)] = std::move(*values[k]);
    }
    return doc;
}

}  // namespace talmesa
