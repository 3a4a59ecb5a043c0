/*
 * Turns the stored number into a language code by exact comparison and hands it to the catalogue
 * if the engine has one; a number such as 0.5 matches neither and yields no code.
 */
#include "game/world/game_language.hpp"

#include "engine/core/engine.hpp"
#include "engine/text/text_catalogue.hpp"

namespace talmesa {

std::string_view language_code(float language_nomber) {
    if (language_nomber == 1.0f) return "ru";
    if (language_nomber == 0.0f) return "en";
    return {};
}

void use_language(Engine& engine, float language_nomber) {
    const std::string_view code = language_code(language_nomber);
    if (TextCatalogue* texts = engine.service<TextCatalogue>(); texts && !code.empty()) texts->set_language(code);
}

}  // namespace talmesa
