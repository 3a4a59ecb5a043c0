/*
 * Chooses the grammatical form a count takes. Each rule pairs a constexpr list of forms with a
 * function that picks one from the number's size, and languages that count alike share a rule
 * through the table of codes. A form returned by a rule's function is in that rule's list, so
 * callers can search the list for its position. Rules and lists have static storage, so a pointer
 * from the lookup stays valid for the whole run.
 */
#include "engine/text/plural_rules.hpp"

#include <array>
#include <utility>

namespace talmesa {

namespace {

using F = PluralForm;

// Negates in unsigned arithmetic, because -n would overflow for the smallest int64: 0 - 2^63 wraps
// to 2^63, the right size.
std::uint64_t size_of(std::int64_t n) {
    return n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
}

// English, German, Dutch, Swedish, Italian, Spanish...: 1 is "one".
constexpr std::array kOneOther{F::one, F::other};
F one_other(std::int64_t n) { return size_of(n) == 1 ? F::one : F::other; }

// French and Portuguese: 0 and 1 are "one"; whole millions take "many" in French.
F zero_one_other(std::int64_t n) { return size_of(n) <= 1 ? F::one : F::other; }
constexpr std::array kOneManyOther{F::one, F::many, F::other};
F french(std::int64_t n) {
    const std::uint64_t i = size_of(n);
    // Must come before the million test, since 0 % 1000000 is 0 too and would give "many".
    if (i <= 1) return F::one;
    return i % 1000000 == 0 ? F::many : F::other;
}

// Russian, Ukrainian, Belarusian.
constexpr std::array kOneFewMany{F::one, F::few, F::many};
F east_slavic(std::int64_t n) {
    // The last two digits decide: 21 has d = 1, h = 21 and is "one"; 11 is "many"; 112 has d = 2
    // but h = 12, so "many" as well.
    const std::uint64_t i = size_of(n), d = i % 10, h = i % 100;
    if (d == 1 && h != 11) return F::one;
    if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return F::few;
    return F::many;
}

// Polish: only 1 itself is "one"; 22-24 are "few", 21 "many".
F polish(std::int64_t n) {
    const std::uint64_t i = size_of(n), d = i % 10, h = i % 100;
    // Tests the whole number, not its last digit, so 21 falls through to "many".
    if (i == 1) return F::one;
    if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return F::few;
    return F::many;
}

// Czech and Slovak: 1 "one", 2-4 "few", the rest "other" ("many" is for fractions).
constexpr std::array kOneFewOther{F::one, F::few, F::other};
F czech(std::int64_t n) {
    const std::uint64_t i = size_of(n);
    if (i == 1) return F::one;
    return i >= 2 && i <= 4 ? F::few : F::other;
}

// Chinese, Japanese, Korean, Vietnamese, Thai, Indonesian: one form.
constexpr std::array kOther{F::other};
F other_only(std::int64_t) { return F::other; }

constexpr PluralRule kEnglishLike{kOneOther, one_other};
constexpr PluralRule kFrench{kOneManyOther, french};
constexpr PluralRule kPortuguese{kOneOther, zero_one_other};
constexpr PluralRule kEastSlavic{kOneFewMany, east_slavic};
constexpr PluralRule kPolish{kOneFewMany, polish};
constexpr PluralRule kCzech{kOneFewOther, czech};
constexpr PluralRule kOtherOnly{kOther, other_only};

constexpr std::array<std::pair<std::string_view, const PluralRule*>, 26> kRules{{
    {"en", &kEnglishLike}, {"de", &kEnglishLike}, {"nl", &kEnglishLike}, {"sv", &kEnglishLike},
    {"da", &kEnglishLike}, {"nb", &kEnglishLike}, {"fi", &kEnglishLike}, {"et", &kEnglishLike},
    {"it", &kEnglishLike}, {"es", &kEnglishLike}, {"el", &kEnglishLike}, {"hu", &kEnglishLike},
    {"tr", &kEnglishLike}, {"bg", &kEnglishLike}, {"fr", &kFrench},      {"pt", &kPortuguese},
    {"ru", &kEastSlavic},  {"uk", &kEastSlavic},  {"be", &kEastSlavic},  {"pl", &kPolish},
    {"cs", &kCzech},       {"sk", &kCzech},       {"zh", &kOtherOnly},   {"ja", &kOtherOnly},
    {"ko", &kOtherOnly},   {"vi", &kOtherOnly},
}};

}  // namespace

std::string_view plural_form_name(PluralForm form) {
    switch (form) {
        case F::zero: return "zero";
        case F::one: return "one";
        case F::two: return "two";
        case F::few: return "few";
        case F::many: return "many";
        case F::other: return "other";
    }
    return "other";
}

// Codes must match exactly: "EN" or "en-GB" finds nothing.
const PluralRule* plural_rule(std::string_view language) {
    for (const auto& [code, rule] : kRules)
        if (code == language) return rule;
    return nullptr;
}

}  // namespace talmesa
