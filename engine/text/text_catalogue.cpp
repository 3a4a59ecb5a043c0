/*
 * Reads a folder of JSON texts per language, checks them, and answers lookups by message id with
 * placeholders filled in. Loading gathers messages instead of stopping at the first: files are
 * read one language at a time, and if that went without errors, each language is compared with the
 * first. Languages, rules and texts are kept in parallel vectors, so one index serves all three.
 * Lookups that find nothing give back the id itself, and a catalogue with languages records the
 * gap.
 */
#include "engine/text/text_catalogue.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/text/plural_rules.hpp"

namespace talmesa {

namespace {

bool placeholder_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The placeholder names of `text`, or an error saying where one is broken.
std::string placeholders(std::string_view text, std::set<std::string>& names) {
    // For "Hi {name}!" i stops at 3, j runs to the '}' at 8 and the name is the 4 characters from
    // 4. An empty "{}" fails through j == i + 1, and there is no escape for a literal '{'. A '}'
    // outside a placeholder is ordinary text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        std::size_t j = i + 1;
        while (j < text.size() && placeholder_char(text[j])) ++j;
        if (j == text.size() || text[j] != '}' || j == i + 1)
            return "a '{' at byte " + std::to_string(i) + " does not start a {name} placeholder";
        names.emplace(text.substr(i + 1, j - i - 1));
        i = j;
    }
    // An empty string means success; names found before an error stay in the set.
    return {};
}

std::string in_quotes(std::string_view id) { return "\"" + std::string(id) + "\""; }

std::string join(const std::set<std::string>& names) {
    std::string s;
    // The set is ordered, so the list reads the same whatever order the text used: "{count},
    // {name}".
    for (const std::string& n : names) s += (s.empty() ? "{" : ", {") + n + "}";
    return s.empty() ? "none" : s;
}

// An entry while loading. The file and placeholders serve the checks and messages only; load keeps
// just the text and forms.
struct Entry {
    std::string text;                // a plural entry's last form
    std::vector<std::string> forms;  // a plural entry's forms, in its rule's order; empty for plain text
    std::string file;                // where it was defined, for messages
    std::set<std::string> placeholders;  // of every form
};

std::string form_list(const PluralRule& rule) {
    std::string s;
    for (PluralForm f : rule.forms) s += (s.empty() ? "" : ", ") + std::string(plural_form_name(f));
    return s;
}

// A plural entry: every form of the language's rule, each a text that takes {count}.
std::string read_plural(const nlohmann::json& value, const PluralRule* rule, std::string_view language, Entry& entry) {
    if (!rule)
        return "plural forms, but no plural rules are known for \"" + std::string(language) +
               "\" (add them to engine/text/plural_rules.cpp)";
    // Unknown keys are looked for first, so a misspelt form is reported by the name it was given
    // rather than as a missing one.
    for (const auto& [key, text] : value.items()) {
        bool known = false;
        for (PluralForm f : rule->forms) known = known || plural_form_name(f) == key;
        if (!known)
            return "\"" + key + "\" is not a plural form of " + std::string(language) + " (its forms: " +
                   form_list(*rule) + ")";
    }
    // Walks the rule's forms, not the file's keys, so forms[i] belongs to rule->forms[i] whatever
    // order the file has. pick and plural_forms_in rely on these matching positions.
    for (PluralForm f : rule->forms) {
        const std::string name(plural_form_name(f));
        const auto it = value.find(name);
        if (it == value.end()) return "no \"" + name + "\" form (" + std::string(language) + " needs " + form_list(*rule) + ")";
        if (!it->is_string()) return "form \"" + name + "\": expected text, found " + it->type_name();
        std::string text = it->get<std::string>();
        std::set<std::string> names;
        if (std::string bad = placeholders(text, names); !bad.empty()) return "form \"" + name + "\": " + bad;
        // The names are collected afresh for each form, so a {count} in one form does not excuse
        // another, not even "one".
        if (!names.contains("count")) return "form \"" + name + "\" does not show its {count}";
        // The union over the forms is kept, so languages with different numbers of forms can still
        // be compared.
        entry.placeholders.insert(names.begin(), names.end());
        entry.forms.push_back(std::move(text));
    }
    // The last form stands in when no count can choose one. back() needs a rule with at least one
    // form.
    entry.text = entry.forms.back();
    return {};
}
using LanguageEntries = std::map<std::string, Entry, std::less<>>;

// Adds one file's entries to those of its language. A file that can't be opened or parsed, or
// isn't an object, adds nothing; otherwise a bad entry is reported and skipped, and the rest are
// still read.
void read_file(const std::filesystem::path& path, const std::string& shown, std::string_view language,
               const PluralRule* rule, LanguageEntries& entries, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(shown + ": cannot open");
        return;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();

    // Later duplicates of a key replace earlier ones in a parsed object, so
    // the keys are watched as they are read.
    std::set<std::string> seen;
    std::vector<std::string> twice;
    nlohmann::json j;
    try {
        // Depth 1 is the top-level object, whose keys are the message ids; the keys of plural
        // entries lie deeper and are passed over. Returning true keeps what was parsed, as false
        // would drop it from the result.
        j = nlohmann::json::parse(source, [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
            if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string()) {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (!seen.insert(key).second) twice.push_back(key);
            }
            return true;
        });
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." without the tag.
        if (const auto tag_end = what.find("] "); what.rfind("[json.", 0) == 0 && tag_end != std::string::npos)
            what.erase(0, tag_end + 2);
        errors.push_back(shown + ": " + what);
        return;
    }
    if (!j.is_object()) {
        errors.push_back(shown + ": top level: expected an object of message id -> text");
        return;
    }
    // Reported only once the file has parsed as an object; an id written three times is reported
    // twice.
    for (const std::string& id : twice) errors.push_back(shown + ": " + in_quotes(id) + " is defined twice");
    for (const auto& [id, value] : j.items()) {
        const std::string at = shown + ": " + in_quotes(id);
        if (id.empty() || id.find_first_of(" \t\r\n") != std::string::npos) {
            errors.push_back(at + ": a message id is a dotted name without spaces");
            continue;
        }
        Entry entry{{}, {}, shown, {}};
        if (value.is_object()) {
            if (std::string bad = read_plural(value, rule, language, entry); !bad.empty()) {
                errors.push_back(at + ": " + bad);
                continue;
            }
        } else if (!value.is_string()) {
            errors.push_back(at + ": expected text or an object of plural forms, found " + value.type_name());
            continue;
        } else {
            entry.text = value.get<std::string>();
            if (std::string bad = placeholders(entry.text, entry.placeholders); !bad.empty()) {
                errors.push_back(at + ": " + bad);
                continue;
            }
        }
        // Repeats within one file were merged by the parser, so a hit here comes from an earlier
        // file of the same language. The earlier text is kept.
        if (const auto it = entries.find(id); it != entries.end()) {
            errors.push_back(at + " is already defined in " + it->second.file);
            continue;
        }
        entries.emplace(id, std::move(entry));
    }
}

}  // namespace

void TextArg::set_number(std::int64_t v) {
    // The number is kept beside its digits, since pick needs the value to choose a plural form.
    number_ = v;
    // to_chars writes no terminating zero, so the length has to be stored. A failed conversion
    // leaves it at 0.
    const auto [end, ec] = std::to_chars(digits_.data(), digits_.data() + digits_.size(), v);
    digits_len_ = ec == std::errc() ? static_cast<std::size_t>(end - digits_.data()) : 0;
}

// One message a line, without a trailing newline; empty when there were no errors.
std::string TextCatalogue::Loaded::error() const {
    std::string s;
    for (const std::string& e : errors) s += (s.empty() ? "" : "\n") + e;
    return s;
}

// Works in three steps: read every language, compare them, then move the texts into the catalogue.
// Errors in the first step end the load with no texts stored, though the languages are already
// listed. Errors in the comparison don't: the catalogue is still filled and can answer for the ids
// it has.
TextCatalogue::Loaded TextCatalogue::load(const std::filesystem::path& root) {
    Loaded result;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        result.errors.push_back(root.string() + ": no folder of texts");
        return result;
    }
    // Folders and files in name order, so the same data gives the same messages.
    std::vector<std::filesystem::path> folders;
    // Directory order is unspecified, hence the sort below. If the root can't be opened, ec makes
    // this an end iterator, and the empty list is then reported as having no language folders.
    for (const auto& e : std::filesystem::directory_iterator(root, ec))
        if (e.is_directory()) folders.push_back(e.path());
    std::sort(folders.begin(), folders.end());
    if (folders.empty()) {
        result.errors.push_back(root.string() + ": no language folders");
        return result;
    }

    std::vector<LanguageEntries> all;
    for (const std::filesystem::path& folder : folders) {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        const std::string language = folder.filename().string();
        if (files.empty()) result.errors.push_back(folder.string() + ": no .json files");
        // Null for a language without a rule. That is no error by itself: read_plural complains
        // only when the language has a plural entry.
        const PluralRule* rule = plural_rule(language);
        LanguageEntries entries;
        for (const std::filesystem::path& file : files)
            read_file(file, (root / language / file.filename()).string(), language, rule, entries, result.errors);
        // The name, rule and entries are added together even after errors, so that position k
        // means the same language in all of them.
        result.catalogue.languages_.push_back(language);
        result.catalogue.rules_.push_back(rule);
        all.push_back(std::move(entries));
    }

    // Every language against the first: the same ids, the same placeholders.
    // Not when a file failed: its ids would all be reported again as missing.
    if (!result.errors.empty()) return result;
    // The language whose folder sorts first is the reference: with "de", "en" and "ru" that is
    // "de". The reference into languages_ holds because nothing is added to it from here on.
    const std::string& first = result.catalogue.languages_.front();
    for (std::size_t k = 1; k < all.size(); ++k) {
        const std::string& other = result.catalogue.languages_[k];
        for (const auto& [id, entry] : all[0]) {
            const auto it = all[k].find(id);
            if (it == all[k].end()) {
                result.errors.push_back((root / other).string() + ": no text for " + in_quotes(id) + " (" + entry.file +
                                        " has one)");
            } else if (it->second.forms.empty() != entry.forms.empty()) {
                // A plain text set against a plural entry is reported as just that; placeholders
                // are compared only when both are of the same kind.
                result.errors.push_back(it->second.file + ": " + in_quotes(id) + ": " +
                                        (it->second.forms.empty() ? "one text" : "plural forms") + ", but " +
                                        entry.file + " has " + (entry.forms.empty() ? "one text" : "plural forms"));
            } else if (it->second.placeholders != entry.placeholders) {
                result.errors.push_back(it->second.file + ": " + in_quotes(id) + ": placeholders " +
                                        join(it->second.placeholders) + ", but " + entry.file + " has " +
                                        join(entry.placeholders));
            }
        }
        // The loop above sees only ids of the first language, so ids that exist only in the other
        // one need this second pass.
        for (const auto& [id, entry] : all[k])
            if (!all[0].contains(id))
                result.errors.push_back(entry.file + ": " + in_quotes(id) + " is not in " + (root / first).string());
    }

    // The comparison had to come first, as this moves the texts and forms out of the entries.
    // Following the order of all keeps texts_ in step with languages_ and rules_.
    for (LanguageEntries& entries : all) {
        Texts texts;
        for (auto& [id, entry] : entries) texts.emplace(id, Text{std::move(entry.text), std::move(entry.forms)});
        result.catalogue.texts_.push_back(std::move(texts));
    }
    // Without an "en" folder this returns false and leaves the current language as it was.
    result.catalogue.set_language("en");
    return result;
}

// An unknown code changes nothing, so the language in use stays.
bool TextCatalogue::set_language(std::string_view code) {
    const auto it = std::find(languages_.begin(), languages_.end(), code);
    if (it == languages_.end()) return false;
    current_ = static_cast<std::size_t>(it - languages_.begin());
    return true;
}

// Empty when the catalogue has no languages. The view points into languages_, so it lives no
// longer than the catalogue's own strings.
std::string_view TextCatalogue::language() const {
    return current_ < languages_.size() ? std::string_view(languages_[current_]) : std::string_view();
}

// Gives languages_.size() for an unknown language, so callers must check the index before using
// it.
std::size_t TextCatalogue::index_of(std::string_view language) const {
    return static_cast<std::size_t>(std::find(languages_.begin(), languages_.end(), language) - languages_.begin());
}

// The bound is texts_, not languages_: after a load that stopped at file errors there are
// languages but no texts. The pointer refers to the catalogue's own storage.
const TextCatalogue::Text* TextCatalogue::find(std::string_view language, std::string_view id) const {
    const std::size_t k = index_of(language);
    if (k >= texts_.size()) return nullptr;
    const auto it = texts_[k].find(id);
    return it == texts_[k].end() ? nullptr : &it->second;
}

// Called from const lookups, which can therefore change missing_. Each gap is recorded once,
// however often it is asked for.
void TextCatalogue::note_missing(std::string_view what) const {
    // The empty stand-in catalogue answers with ids by design; only a real one has gaps.
    if (!languages_.empty() && !missing_.contains(what)) missing_.emplace(what);
}

// Looks without noting a gap, unlike text_in. A plural entry answers with its last form.
std::optional<std::string_view> TextCatalogue::find_in(std::string_view language, std::string_view id) const {
    if (const Text* t = find(language, id)) return std::string_view(t->text);
    return std::nullopt;
}

bool TextCatalogue::is_plural(std::string_view id) const {
    const Text* t = find(language(), id);
    return t && !t->forms.empty();
}

// Pairs each form's name with its text by position. Empty for a plain text, an unknown id or
// language, or a language without a rule; the views point to storage the catalogue and the rules
// own.
std::vector<std::pair<std::string_view, std::string_view>> TextCatalogue::plural_forms_in(std::string_view language,
                                                                                          std::string_view id) const {
    std::vector<std::pair<std::string_view, std::string_view>> out;
    const Text* t = find(language, id);
    const std::size_t k = index_of(language);
    if (!t || k >= rules_.size() || !rules_[k]) return out;
    for (std::size_t i = 0; i < t->forms.size() && i < rules_[k]->forms.size(); ++i)
        out.emplace_back(plural_form_name(rules_[k]->forms[i]), t->forms[i]);
    return out;
}

// On a miss the result is the caller's own id, so that view lasts only as long as the characters
// behind it.
std::string_view TextCatalogue::text_in(std::string_view language, std::string_view id) const {
    if (const std::optional<std::string_view> found = find_in(language, id)) return *found;
    note_missing(id);
    return id;
}

std::string_view TextCatalogue::text(std::string_view id) const { return text_in(language(), id); }

bool TextCatalogue::has(std::string_view id) const { return find(language(), id) != nullptr; }

// Chooses the text that fill will work on, still with its placeholders. On a miss it returns the
// id, so the caller shows that instead.
std::string_view TextCatalogue::pick(std::string_view language, std::string_view id,
                                     std::initializer_list<TextArg> args) const {
    const Text* t = find(language, id);
    if (!t) {
        note_missing(id);
        return id;
    }
    if (t->forms.empty()) return t->text;
    // If "count" is passed more than once, the last one decides, as in fill.
    std::optional<std::int64_t> count;
    for (const TextArg& a : args)
        if (a.name() == "count") count = a.number();
    // The index needs no check: find has found a text, so the language is listed and has a rule
    // slot, though that may hold null.
    const PluralRule* rule = rules_[index_of(language)];
    if (!count || !rule) {
        // Its {count} then shows as written, and is noted as missing by fill.
        return t->text;
    }
    // In Russian a count of 22 gives "few", which is at position 1 of one, few, many, so forms[1]
    // is returned.
    const PluralForm form = rule->choose(*count);
    for (std::size_t i = 0; i < rule->forms.size() && i < t->forms.size(); ++i)
        if (rule->forms[i] == form) return t->forms[i];
    return t->text;
}

void TextCatalogue::format_to(std::string& out, std::string_view id, std::initializer_list<TextArg> args) const {
    fill(out, id, pick(language(), id, args), args);
}

void TextCatalogue::format_to(std::string& out, std::string_view language, std::string_view id,
                              std::initializer_list<TextArg> args) const {
    fill(out, id, pick(language, id, args), args);
}

std::string TextCatalogue::format_in(std::string_view language, std::string_view id,
                                     std::initializer_list<TextArg> args) const {
    std::string out;
    fill(out, id, pick(language, id, args), args);
    return out;
}

// Replaces each {name} in text with the argument of that name. The id serves only to record gaps.
void TextCatalogue::fill(std::string& out, std::string_view id, std::string_view text,
                         std::initializer_list<TextArg> args) const {
    // out is emptied before text is read, and text may be the id itself, so the id must not be a
    // view into out.
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '{' with no '}' after it is copied as it stands. Loaded texts can't contain one, but
        // an id standing in for its text can.
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out.push_back(text[i]);
            continue;
        }
        // In "{count} coins" i is 0 and close is 6, so the name is the 5 characters from 1.
        const std::string_view name = text.substr(i + 1, close - i - 1);
        const TextArg* arg = nullptr;
        for (const TextArg& a : args)
            if (a.name() == name) arg = &a;
        if (arg) {
            // The value is appended without being scanned, so braces inside an argument stay
            // literal.
            out.append(arg->value());
        } else {
            // Left as written, so the gap shows.
            out.append(text.substr(i, close - i + 1));
            // Recorded as the id and the placeholder, such as "shop.price {count}", which tells it
            // apart from an id with no text at all.
            std::string what(id);
            what.append(" {").append(name).append("}");
            note_missing(what);
        }
        // The loop's own ++i then steps past the '}'.
        i = close;
    }
}

std::string TextCatalogue::format(std::string_view id, std::initializer_list<TextArg> args) const {
    std::string out;
    format_to(out, id, args);
    return out;
}

// An unknown language gives an empty list. The ids are copies, so they don't depend on the
// catalogue.
std::vector<std::string> TextCatalogue::ids(std::string_view language) const {
    std::vector<std::string> out;
    if (const std::size_t k = index_of(language); k < texts_.size())
        for (const auto& [id, text] : texts_[k]) out.push_back(id);
    return out;
}

// Falls back to one shared catalogue with no languages when the engine has none. Lookups in it
// return their ids and note nothing as missing, so callers need no null check.
const TextCatalogue& TextCatalogue::of(const Engine& engine) {
    if (const TextCatalogue* c = engine.service<TextCatalogue>()) return *c;
    static const TextCatalogue empty;
    return empty;
}

}  // namespace talmesa
