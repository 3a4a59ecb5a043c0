#pragma once
// The typed key/value map both preference stores read from. Lookups take a
// string_view without building a std::string, since the game reads keys in
// per-frame code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace talmesa {

// Alternatives in this order: int, float, string.
using PrefValue = std::variant<std::int32_t, float, std::string>;

class PrefValues {
public:
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }

    // The value under `key` when its last write had type T, otherwise T{}.
    template <class T>
    T get(std::string_view key) const {
        const auto it = values_.find(key);
        if (it == values_.end()) return T{};
        const T* value = std::get_if<T>(&it->second);
        return value ? *value : T{};
    }

    void set(std::string_view key, PrefValue value);
    void clear() { values_.clear(); }
    std::size_t size() const { return values_.size(); }

    // Calls f(const std::string& key, const PrefValue& value) for every key, in no order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [key, value] : values_) f(key, value);
    }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> values_;
};

// NaN has no stored form (SQLite turns a NaN REAL into NULL), so both stores
// refuse it rather than let the two disagree about what was kept.
bool pref_value_storable(const PrefValue& value);

// 'key', for log lines.
std::string quoted(std::string_view key);

}  // namespace talmesa
