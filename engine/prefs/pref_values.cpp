#include "engine/prefs/pref_values.hpp"

#include <cmath>
#include <utility>

namespace talmesa {

void PrefValues::set(std::string_view key, PrefValue value) {
    // Overwriting an existing key is the common case: no key string is built for it.
    if (const auto it = values_.find(key); it != values_.end()) {
        it->second = std::move(value);
        return;
    }
    values_.emplace(std::string(key), std::move(value));
}

bool pref_value_storable(const PrefValue& value) {
    const float* f = std::get_if<float>(&value);
    return !(f && std::isnan(*f));
}

std::string quoted(std::string_view key) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + std::string(key).
    std::string text;
    text.reserve(key.size() + 2);
    text += '\'';
    text.append(key);
    text += '\'';
    return text;
}

}  // namespace talmesa
