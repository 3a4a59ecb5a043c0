// Behaviour both stores share, run against each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/engine/prefs/prefs_test_support.hpp"

namespace talmesa {
namespace {

using prefs_test::bits;
using prefs_test::edge_values;
using prefs_test::expect_holds;
using prefs_test::Stored;
using prefs_test::TempDir;
using prefs_test::write;

}  // namespace

// Named outside the anonymous namespace: the type's name is the case's name
// in ctest ("...<talmesa::store_kind::Memory>").
namespace store_kind {
// The folder goes unused here, but the parameter stays so that the fixture can call
// Kind::make(log, dir) alike for both kinds.
struct Memory {
    static std::unique_ptr<PrefStore> make(Log& log, const prefs_test::TempDir&) {
        return std::make_unique<MemoryPrefStore>(log);
    }
};

// The file lies in the fixture's own folder, and GoogleTest builds a new fixture for each test, so
// no test sees another's keys.
struct Sqlite {
    static std::unique_ptr<PrefStore> make(Log& log, const prefs_test::TempDir& dir) {
        return SqlitePrefStore::open(dir.path() / "prefs.db", log);
    }
};
}  // namespace store_kind

namespace {

template <class Kind>
class PrefsStoreTest : public ::testing::Test {
protected:
    // Echo goes off before the store is made, so lines logged while opening stay quiet too; the
    // tests still read them through log.lines().
    PrefsStoreTest() {
        log.set_echo(false);
        store = Kind::make(log, dir);
    }
    // The order of these members matters: the store is declared last and so destroyed first, while
    // its log and the folder with its file still exist.
    TempDir dir;
    Log log;
    std::unique_ptr<PrefStore> store;
};

using StoreKinds = ::testing::Types<store_kind::Memory, store_kind::Sqlite>;
TYPED_TEST_SUITE(PrefsStoreTest, StoreKinds);

TYPED_TEST(PrefsStoreTest, AbsentKeysReadAsDefaults) {
    EXPECT_FALSE(this->store->has_key("missing"));
    EXPECT_EQ(this->store->get_int("missing"), 0);
    // Compared by bits, because -0.0f == 0.0f would let a negative zero pass as the default.
    EXPECT_EQ(bits(this->store->get_float("missing")), bits(0.0f));
    EXPECT_EQ(this->store->get_string("missing"), "");
}

TYPED_TEST(PrefsStoreTest, ViewWithoutDataIsTheEmptyKey) {
    // This view has a null data pointer, unlike "". SQLite binds text from a null pointer as NULL,
    // not as empty text, so the two could end up as different keys.
    ASSERT_TRUE(this->store->set_int(std::string_view{}, 5));
    EXPECT_EQ(this->store->get_int(""), 5);
    EXPECT_TRUE(this->store->has_key(std::string_view{}));
}

TYPED_TEST(PrefsStoreTest, EveryValueComesBackExactlyWithItsOwnType) {
    for (const Stored& s : edge_values()) write(*this->store, s);
    // Reading starts only after everything is written, so a key that overwrites another one shows
    // up.
    for (const Stored& s : edge_values()) expect_holds(*this->store, s);
    EXPECT_TRUE(this->log.lines().empty());
}

TYPED_TEST(PrefsStoreTest, KeyTakesTheTypeOfItsLastWrite) {
    const std::vector<PrefValue> kinds = {std::int32_t{42}, 2.5f, std::string("forty-two")};
    for (const PrefValue& first : kinds) {
        for (const PrefValue& last : kinds) {
            // Each of the nine pairs gets its own key, so no pair meets another's leftovers.
            const Stored s{"key " + std::to_string(first.index()) + std::to_string(last.index()), last};
            write(*this->store, {s.key, first});
            write(*this->store, s);
            expect_holds(*this->store, s);
        }
    }
}

TYPED_TEST(PrefsStoreTest, DeleteAllRemovesEveryKeyAndTheStoreGoesOn) {
    for (const Stored& s : edge_values()) write(*this->store, s);
    ASSERT_TRUE(this->store->delete_all());
    for (const Stored& s : edge_values()) EXPECT_FALSE(this->store->has_key(s.key)) << s.key;
    EXPECT_EQ(this->store->get_int("int max"), 0);
    ASSERT_TRUE(this->store->set_int("int max", 1));
    EXPECT_EQ(this->store->get_int("int max"), 1);
}

TYPED_TEST(PrefsStoreTest, NanIsRefusedAndTheEarlierValueStays) {
    ASSERT_TRUE(this->store->set_float("sensitivity", 1.5f));
    EXPECT_FALSE(this->store->set_float("sensitivity", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(this->store->set_float("fresh", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(this->store->get_float("sensitivity"), 1.5f);
    // A refused write to an absent key must not create it either.
    EXPECT_FALSE(this->store->has_key("fresh"));
    EXPECT_EQ(this->log.lines().size(), 2u);
}

TEST(PrefsMemoryStore, FailingWritesKeepEveryValueAndRecover) {
    Log log;
    log.set_echo(false);
    MemoryPrefStore store(log);
    prefs_test::write_baseline(store);
    // Only writes fail from here on; the baseline has to be stored before this, since the next
    // check reads it back.
    store.set_fail_writes(true);
    EXPECT_EQ(prefs_test::refused_write_problems(store, log), "");
    store.set_fail_writes(false);
    EXPECT_TRUE(store.set_int("volume", 9));
    EXPECT_EQ(store.get_int("volume"), 9);
}

}  // namespace
}  // namespace talmesa
