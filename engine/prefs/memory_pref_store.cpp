/*
 * Stores preferences in memory, turning down a write before any value changes; a success clears
 * the reported problem.
 */
#include <string>
#include <utility>

#include "engine/prefs/pref_store.hpp"

namespace talmesa {

bool MemoryPrefStore::write(std::string_view key, PrefValue value) {
    if (fail_writes_) return refuse("write of " + quoted(key));
    if (!pref_value_storable(value)) return refuse("NaN for " + quoted(key));
    values_.set(key, std::move(value));
    problem_ = SaveProblem::none;
    return true;
}

bool MemoryPrefStore::delete_all() {
    if (fail_writes_) return refuse("delete of all preferences");
    values_.clear();
    problem_ = SaveProblem::none;
    return true;
}

bool MemoryPrefStore::refuse(std::string_view what) {
    // A NaN refused while writes work leaves problem_ alone, because the value is at fault and not
    // the storage.
    if (fail_writes_) problem_ = fail_as_;
    if (log_) log_->line("prefs: " + std::string(what) + " not stored" + (fail_writes_ ? " (writes set to fail)" : ""));
    return false;
}

}  // namespace talmesa
