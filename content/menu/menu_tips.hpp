#pragma once
// The tips the main menu shows, one at a time, in both languages.
#include <string>
#include <vector>

namespace talmesa {
std::vector<std::string> menu_tips_en();
std::vector<std::string> menu_tips_ru();
}  // namespace talmesa
