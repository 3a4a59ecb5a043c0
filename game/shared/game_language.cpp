/*
 * Maps the stored language number to a text code by its position in one ordered list and hands
 * that code to the text catalogue.
 */
#include "game/shared/game_language.hpp"

#include <array>

#include "engine/core/engine.hpp"
#include "engine/text/text_catalogue.hpp"

namespace talmesa {

namespace {
// By stored number: never reorder, only add at the end.
constexpr std::array<std::string_view, 2> kLanguages{"en", "ru"};
}  // namespace

std::span<const std::string_view> game_languages() { return kLanguages; }

std::string_view language_code(float language_nomber) {
    // The float must equal an index exactly: 1.0 gives "ru", while 0.5 matches nothing.
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (language_nomber == static_cast<float>(i)) return kLanguages[i];
    return {};
}

void use_language(Engine& engine, float language_nomber) {
    const std::string_view code = language_code(language_nomber);
    if (TextCatalogue* texts = engine.service<TextCatalogue>(); texts && !code.empty()) texts->set_language(code);
}

}  // namespace talmesa
