#pragma once
// The tips the main menu shows, one at a time: "menu.tip.1", "menu.tip.2", ...
// of the catalogue, in the same order in every language.
#include <string>
#include <string_view>
#include <vector>

namespace talmesa {
class TextCatalogue;
std::vector<std::string> menu_tips(const TextCatalogue& texts, std::string_view language);
}  // namespace talmesa
