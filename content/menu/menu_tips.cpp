#include "content/menu/menu_tips.hpp"

#include "engine/text/text_catalogue.hpp"

namespace talmesa {

std::vector<std::string> menu_tips(const TextCatalogue& texts, std::string_view language) {
    // The tips are numbered from 1 without gaps; the first number without a text ends the list.
    std::vector<std::string> tips;
    for (int i = 1;; ++i) {
        const std::string id = "menu.tip." + std::to_string(i);
        const std::optional<std::string_view> tip = texts.find_in(language, id);
        if (!tip) break;
        tips.emplace_back(*tip);
    }
    return tips;
}

}  // namespace talmesa
