#pragma once
// Player-facing texts by message id, one catalogue per language.
//
// On disk: a folder per language under one root (`texts/en/`, `texts/ru/`),
// each holding JSON files of flat objects, message id -> UTF-8 text. Texts
// take values through named placeholders: "{price} money". Every language
// must hold the same ids with the same placeholders, and no id may be
// defined twice; a folder that breaks either does not load.
//
// A text that shows a count is a plural entry: an object of the language's
// plural forms (engine/text/plural_rules.hpp), each taking {count}:
//   en: "ads.wait": {"one": "Wait {count} second", "other": "Wait {count} seconds"}
//   ru: "ads.wait": {"one": "... {count} секунду", "few": "... {count} секунды", "many": "... {count} секунд"}
// The {count} value given to format() picks the form by the language's rules.
//
// Adding a language is adding its folder (`texts/de/`, every id translated);
// the game lists the languages players can choose in game/shared/game_language.
#include <array>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talmesa {

class Engine;
struct PluralRule;

// One value for a {name} placeholder: text, or a whole number written out.
// A number's digits live inside, so a copy stays whole.
class TextArg {
public:
    TextArg(std::string_view name, std::string_view value) : name_(name), value_(value) {}
    TextArg(std::string_view name, const std::string& value) : name_(name), value_(value) {}
    TextArg(std::string_view name, const char* value) : name_(name), value_(value) {}
    template <std::integral T>
    TextArg(std::string_view name, T value) : name_(name) {
        set_number(static_cast<std::int64_t>(value));
    }
    std::string_view name() const { return name_; }
    std::string_view value() const { return digits_len_ ? std::string_view(digits_.data(), digits_len_) : value_; }
    // The whole number given, or nothing for text.
    std::optional<std::int64_t> number() const { return digits_len_ ? std::optional(number_) : std::nullopt; }

private:
    void set_number(std::int64_t v);
    std::string_view name_;
    std::string_view value_;
    std::int64_t number_ = 0;
    std::array<char, 24> digits_{};
    std::size_t digits_len_ = 0;
};

class TextCatalogue {
public:
    struct Loaded;

    // Reads every language folder under `root`. On failure the errors name
    // the file and the place (line and column, or the message id).
    static Loaded load(const std::filesystem::path& root);

    // The languages found, by folder name, sorted.
    const std::vector<std::string>& languages() const { return languages_; }
    // Picks the language later lookups use; false (and no change) for one not loaded.
    bool set_language(std::string_view code);
    std::string_view language() const;

    // The text of `id` in the current language. An id with no text reads as
    // the id itself, so a gap shows on screen instead of an empty label, and
    // is remembered for `missing()`.
    std::string_view text(std::string_view id) const;
    std::string_view text_in(std::string_view language, std::string_view id) const;
    bool has(std::string_view id) const;
    // The text of `id` in `language`, or nothing (and nothing remembered) when it has none.
    // A plural entry answers with its last form (English "other", Russian "many").
    std::optional<std::string_view> find_in(std::string_view language, std::string_view id) const;
    // Whether `id` is a plural entry (in every language alike, or it would not have loaded).
    bool is_plural(std::string_view id) const;
    // The forms of a plural entry in `language` as (form name, text), in the
    // order of the language's rule; empty for a plain text or no such id.
    std::vector<std::pair<std::string_view, std::string_view>> plural_forms_in(std::string_view language,
                                                                               std::string_view id) const;

    // The text of `id` with its placeholders filled; for a plural entry, the
    // form the {count} value takes. `out` is overwritten and keeps its buffer,
    // so a label rewritten every frame allocates nothing once warm.
    void format_to(std::string& out, std::string_view id, std::initializer_list<TextArg> args) const;
    void format_to(std::string& out, std::string_view language, std::string_view id,
                   std::initializer_list<TextArg> args) const;
    std::string format(std::string_view id, std::initializer_list<TextArg> args) const;
    std::string format_in(std::string_view language, std::string_view id, std::initializer_list<TextArg> args) const;

    // Every id of a language, sorted (for checks and tools).
    std::vector<std::string> ids(std::string_view language) const;
    // Ids looked up without a text, and placeholders left without a value.
    const std::set<std::string, std::less<>>& missing() const { return missing_; }

    // The engine's catalogue, or an empty one that answers every id with the id.
    static const TextCatalogue& of(const Engine& engine);

private:
    struct Text {
        std::string text;                // a plain text; a plural entry's last form
        std::vector<std::string> forms;  // a plural entry's forms, in its language's rule order
    };
    using Texts = std::map<std::string, Text, std::less<>>;
    std::size_t index_of(std::string_view language) const;  // languages_.size() when not loaded
    const Text* find(std::string_view language, std::string_view id) const;
    void note_missing(std::string_view what) const;
    // The text to fill for `id`: the form {count} picks for a plural entry.
    std::string_view pick(std::string_view language, std::string_view id, std::initializer_list<TextArg> args) const;
    void fill(std::string& out, std::string_view id, std::string_view text, std::initializer_list<TextArg> args) const;

    std::vector<std::string> languages_;
    std::vector<Texts> texts_;               // parallel to languages_
    std::vector<const PluralRule*> rules_;   // parallel to languages_; null for a language the rules do not know
    std::size_t current_ = 0;
    mutable std::set<std::string, std::less<>> missing_;
};

struct TextCatalogue::Loaded {
    TextCatalogue catalogue;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
    // All errors, one a line.
    std::string error() const;
};

}  // namespace talmesa
