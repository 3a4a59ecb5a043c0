#pragma once
// Which plural form a whole number takes in a language, by the CLDR rules
// (unicode.org's Language Plural Rules), for the languages the game could be
// translated into. English has "one" and "other"; Russian "one" (1, 21, 101),
// "few" (2-4, 22-24) and "many" (0, 5-20, 25-30, 11-14); counts shown in the
// game are whole numbers, so the forms fractions need are left out.
#include <cstdint>
#include <span>
#include <string_view>

namespace talmesa {

enum class PluralForm : std::uint8_t { zero, one, two, few, many, other };

// "one", "few"...: the keys of a plural entry in a catalogue file.
std::string_view plural_form_name(PluralForm form);

struct PluralRule {
    std::span<const PluralForm> forms;   // every form the language uses, in CLDR order
    PluralForm (*choose)(std::int64_t n);  // the form of n (negative numbers as their size)
};

// The rule of a language by its code ("en", "ru", "uk", "de"...), or null for
// one the table does not know.
const PluralRule* plural_rule(std::string_view language);

}  // namespace talmesa
