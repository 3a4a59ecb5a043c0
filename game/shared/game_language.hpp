#pragma once
// The stored language number as the text catalogue's language: 1 Russian,
// 0 English. Every screen reads its texts from the catalogue, so setting the
// number here switches every label written after it.
#include <span>
#include <string_view>

namespace talmesa {

class Engine;

// The languages a player can choose, by their stored number (0 English,
// 1 Russian). A translation is its folder of texts, content/data/texts/<code>/,
// and its code added at the end of this list (game_language.cpp).
std::span<const std::string_view> game_languages();

// The code of a stored number ("ru" for 1, "en" for 0), empty for any other number.
std::string_view language_code(float language_nomber);
// Points the engine's catalogue at the language; another number changes nothing.
void use_language(Engine& engine, float language_nomber);

}  // namespace talmesa
