/*
 * Gives the preference tests temporary folders, scoped changes to the process, raw file access and
 * checks of a store's contents. The guard objects take their effect back when they are destroyed.
 * write() stores a typed value and expect_holds() reads it back through each getter. For refused
 * writes, write_baseline() has to run first; refused_write_problems() then tries a series of
 * writes and has baseline_problems() look for damage after each, unless the refused values are
 * expected to be readable. Both return text that is empty when all is well, so the asserting is
 * left to the caller.
 */
#include "tests/engine/prefs/prefs_test_support.hpp"

#include "engine/prefs/disk_faults.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace talmesa::prefs_test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "talmesa-prefs-XXXXXX").string();
    // mkdtemp fills in the X's in place and creates the folder, so it needs a writable buffer, and
    // the name is final only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Faults already installed are taken out first, so install() starts from the uninstalled state.
// The destructor uninstalls without restoring, so these must not be nested: the inner one's end
// would also end the outer one's faults.
DiskFaultsInstalled::DiskFaultsInstalled() {
    disk_faults::uninstall();
    disk_faults::install();
}

DiskFaultsInstalled::~DiskFaultsInstalled() { disk_faults::uninstall(); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied now, because setenv may invalidate the pointer from getenv. An unset
    // variable leaves old_ empty, which is different from holding an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_) {
        ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

// A file that cannot be opened gives an empty string, so a caller cannot tell a missing file from
// an empty one.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Earlier contents are replaced. A path that cannot be opened throws too, since writing to an
// unopened stream sets its fail state.
void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> names_starting_with(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the rest of the name.
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    // Directory iteration has no fixed order, so sorting keeps results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Tells apart values that == calls equal: 0.0f gives 0x00000000 and -0.0f gives 0x80000000.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Values that a store could return changed: 3.0f might come back as an integer, "007" as a number,
// and "a\0b" cut at its nul, hence its explicit length. The keys must stay distinct, because tests
// write the whole list before reading it.
const std::vector<Stored>& edge_values() {
    static const std::vector<Stored> values = {
        {"zero", std::int32_t{0}},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"three float", 3.0f},
        {"negative zero", -0.0f},
        {"tenth", 0.1f},
        {"smallest float", std::numeric_limits<float>::denorm_min()},
        {"largest float", std::numeric_limits<float>::max()},
        {"negative infinity", -std::numeric_limits<float>::infinity()},
        {"leading zeros", std::string("007")},
        {"numeric text", std::string("3.0")},
        {"empty text", std::string()},
        {"cyrillic", std::string("Привет, город")},
        {"inner nul", std::string("a\0b", 3)},
        {"it's'; DROP TABLE prefs; --", std::string("x'); DELETE FROM prefs; --")},
        {"", std::string("empty key")},
        {"ключ", std::int32_t{-5}},
    };
    return values;
}

// A failed ASSERT leaves only this function, so a caller's loop goes on with the next value.
void write(PrefStore& store, const Stored& s) {
    if (const auto* i = std::get_if<std::int32_t>(&s.value)) {
        ASSERT_TRUE(store.set_int(s.key, *i)) << s.key;
    } else if (const auto* f = std::get_if<float>(&s.value)) {
        ASSERT_TRUE(store.set_float(s.key, *f)) << s.key;
    } else {
        ASSERT_TRUE(store.set_string(s.key, std::get<std::string>(s.value))) << s.key;
    }
}

void expect_holds(const PrefStore& store, const Stored& s) {
    SCOPED_TRACE("key '" + s.key + "'");
    EXPECT_TRUE(store.has_key(s.key));
    const auto* i = std::get_if<std::int32_t>(&s.value);
    const auto* f = std::get_if<float>(&s.value);
    const auto* text = std::get_if<std::string>(&s.value);
    // Getters of the other types have to give their defaults: a stored int 42 reads as 0.0f and
    // "". That catches an old value left behind when a key changes type.
    EXPECT_EQ(store.get_int(s.key), i ? *i : 0);
    EXPECT_EQ(bits(store.get_float(s.key)), bits(f ? *f : 0.0f));
    EXPECT_EQ(store.get_string(s.key), text ? *text : "");
}

// Each value differs from its getter's default, so a lost key shows up. baseline_problems()
// repeats these values, so the two must change together.
void write_baseline(PrefStore& store) {
    store.set_int("volume", 7);
    store.set_float("sensitivity", 0.25f);
    store.set_string("name", "Ana");
}

std::string baseline_problems(const PrefStore& store) {
    std::string problems;
    if (store.get_int("volume") != 7) problems += "volume is " + std::to_string(store.get_int("volume")) + "; ";
    if (store.get_float("sensitivity") != 0.25f)
        problems += "sensitivity is " + std::to_string(store.get_float("sensitivity")) + "; ";
    // Shortened because a refused write may leave 100 KiB of text here, which would swamp the
    // message.
    if (store.get_string("name") != "Ana") problems += "name is '" + store.get_string("name").substr(0, 20) + "'; ";
    return problems;
}

std::string refused_write_problems(PrefStore& store, const Log& log, RefusalLines lines, RefusedReads reads) {
    // Large enough to need new pages on any file system, so it can never fit in slack.
    const std::string big(100 * 1024, 'x');
    struct Case {
        const char* name;
        std::function<bool()> write;
        std::function<bool()> reads_as_asked;
    };
    // delete_all comes last: where refused changes stay readable, the earlier cases have to be
    // seen before it clears them.
    const std::vector<Case> cases = {
        {"int over an int", [&] { return store.set_int("volume", 8); }, [&] { return store.get_int("volume") == 8; }},
        {"string over an int", [&] { return store.set_string("volume", "loud"); },
         [&] { return store.get_string("volume") == "loud"; }},
        {"float over a float", [&] { return store.set_float("sensitivity", 0.5f); },
         [&] { return store.get_float("sensitivity") == 0.5f; }},
        {"big string over a string", [&] { return store.set_string("name", big); },
         [&] { return store.get_string("name") == big; }},
        {"new int key", [&] { return store.set_int("new int", 1); }, [&] { return store.get_int("new int") == 1; }},
        {"new big string key", [&] { return store.set_string("new string", big); },
         [&] { return store.get_string("new string") == big; }},
        {"delete_all", [&] { return store.delete_all(); },
         [&] { return !store.has_key("volume") && !store.has_key("new int"); }},
    };
    std::string problems;
    bool first = true;
    for (const Case& c : cases) {
        // The log may already hold lines, so only the growth during this write counts.
        const std::size_t lines_before = log.lines().size();
        if (c.write()) problems += std::string(c.name) + ": write reported success; ";
        const std::size_t logged = log.lines().size() - lines_before;
        // The || binds tighter than ?:, so with RefusalLines::each every case expects one line;
        // otherwise the first expects one and the other six none.
        const std::size_t expected = lines == RefusalLines::each || first ? 1 : 0;
        first = false;
        if (logged != expected)
            problems += std::string(c.name) + ": " + std::to_string(logged) + " log lines, expected " +
                        std::to_string(expected) + "; ";
        if (store.save_problem() == SaveProblem::none) problems += std::string(c.name) + ": no save problem told; ";
        if (reads == RefusedReads::asked) {
            if (!c.reads_as_asked()) problems += std::string(c.name) + ": does not read as asked; ";
            // Here reads show the refused changes, so the baseline checks below would fail by
            // design.
            continue;
        }
        if (const std::string b = baseline_problems(store); !b.empty()) problems += std::string(c.name) + ": " + b;
        if (store.has_key("new int") || store.has_key("new string")) problems += std::string(c.name) + ": new key readable; ";
    }
    return problems;
}

}  // namespace talmesa::prefs_test
