// The language catalogues: what loads, what is refused and how the refusal
// names its place, lookups and placeholders, and the game's own catalogues.
#include "engine/text/text_catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>

#include "engine/services/app_settings.hpp"
#include "engine/text/plural_rules.hpp"
#include "game/shared/game_language.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::TempDir;

// language -> file name -> contents
using Files = std::map<std::string, std::map<std::string, std::string>>;

// Binary mode writes the bytes exactly as given, which the cases with line numbers and invalid
// UTF-8 depend on. Each temporary stream closes at the end of its statement, so the files are
// complete before anything loads them. The root need not exist beforehand: create_directories
// makes missing parents too.
void write_files(const std::filesystem::path& root, const Files& files) {
    for (const auto& [language, list] : files) {
        std::filesystem::create_directories(root / language);
        for (const auto& [name, text] : list) std::ofstream(root / language / name, std::ios::binary) << text;
    }
}

// The temporary folder object ends with this function, so the returned catalogue must already hold
// its texts in memory; tests cannot count on the files still being there.
TextCatalogue::Loaded load(const Files& files) {
    const TempDir dir;
    write_files(dir / "texts", files);
    return TextCatalogue::load(dir / "texts");
}

// Both languages hold the same three ids spread over the same two files. The Russian price names
// its placeholders in the opposite order to the English one, so filling them by position instead
// of by name would show up as a wrong text.
const Files kGood = {
    {"en", {{"garage.json", R"({"garage.title": "my garage", "garage.price": "{price} money for {what}"})"},
            {"menu.json", R"({"menu.play": "play"})"}}},
    {"ru", {{"garage.json", R"({"garage.title": "мой гараж", "garage.price": "{what} за {price}"})"},
            {"menu.json", R"({"menu.play": "играть"})"}}},
};

// Each case is a small catalogue written to disk and loaded afresh. The expected fragments are
// searched for one by one, so whatever stands between them in the message, such as the path in
// front of "en/a.json", is left open.
TEST(TextCatalogueLoad, RefusesABrokenCatalogueNamingFileAndPlace) {
    struct Case {
        const char* what;
        Files files;
        std::vector<std::string> expected;  // every fragment appears in the errors
    };
    const std::vector<Case> cases = {
        {"a syntax error gives line and column",
         {{"en", {{"a.json", "{\n  \"a.x\": \"x\",\n  \"a.y\" \"y\"\n}"}}}},
         {"en/a.json: ", "line 3, column"}},
        {"the top level is a list",
         {{"en", {{"a.json", R"(["a.x"])"}}}},
         {"en/a.json: top level: expected an object"}},
        {"a value that is not text",
         {{"en", {{"a.json", R"({"a.x": 3})"}}}},
         {"en/a.json: \"a.x\": expected text or an object of plural forms, found number"}},
        {"an id twice in one file",
         {{"en", {{"a.json", R"({"a.x": "one", "a.x": "two"})"}}}},
         {"en/a.json: \"a.x\" is defined twice"}},
        {"an id in two files",
         {{"en", {{"a.json", R"({"a.x": "one"})"}, {"b.json", R"({"a.x": "two"})"}}}},
         {"en/b.json: \"a.x\" is already defined in ", "en/a.json"}},
        {"a language without an id the first has",
         {{"en", {{"a.json", R"({"a.x": "x", "a.y": "y"})"}}}, {"ru", {{"a.json", R"({"a.x": "икс"})"}}}},
         {"ru: no text for \"a.y\" (", "en/a.json has one)"}},
        {"a language with an id the first lacks",
         {{"en", {{"a.json", R"({"a.x": "x"})"}}}, {"ru", {{"a.json", R"({"a.x": "икс", "a.z": "зет"})"}}}},
         {"ru/a.json: \"a.z\" is not in "}},
        {"placeholders that differ between languages",
         {{"en", {{"a.json", R"({"a.x": "{price} money"})"}}}, {"ru", {{"a.json", R"({"a.x": "{cost} денег"})"}}}},
         {"ru/a.json: \"a.x\": placeholders {cost}, but ", "en/a.json has {price}"}},
        {"a brace that is no placeholder",
         {{"en", {{"a.json", R"({"a.x": "50 { money"})"}}}},
         {"en/a.json: \"a.x\": a '{' at byte 3 does not start a {name} placeholder"}},
        {"an empty placeholder",
         {{"en", {{"a.json", R"({"a.x": "{} money"})"}}}},
         {"en/a.json: \"a.x\": a '{' at byte 0"}},
        {"an id with a space",
         {{"en", {{"a.json", R"({"a x": "x"})"}}}},
         {"en/a.json: \"a x\": a message id is a dotted name without spaces"}},
        {"text that is not UTF-8",
         {{"en", {{"a.json", "{\"a.x\": \"\xff\xfe\"}"}}}},
         {"en/a.json: ", "line 1"}},
        {"a plural entry without a form its language needs",
         {{"ru", {{"a.json", R"({"a.n": {"one": "{count} монета", "few": "{count} монеты"}})"}}}},
         {"ru/a.json: \"a.n\": no \"many\" form (ru needs one, few, many)"}},
        {"a form the language does not have",
         {{"en", {{"a.json", R"({"a.n": {"one": "{count} coin", "few": "{count} coins", "other": "{count} coins"}})"}}}},
         {"en/a.json: \"a.n\": \"few\" is not a plural form of en (its forms: one, other)"}},
        {"a form that does not show its count",
         {{"en", {{"a.json", R"({"a.n": {"one": "a coin", "other": "{count} coins"}})"}}}},
         {"en/a.json: \"a.n\": form \"one\" does not show its {count}"}},
        {"a form that is not text",
         {{"en", {{"a.json", R"({"a.n": {"one": 1, "other": "{count} coins"}})"}}}},
         {"en/a.json: \"a.n\": form \"one\": expected text, found number"}},
        {"plural in one language, one text in the other",
         {{"en", {{"a.json", R"({"a.n": {"one": "{count} coin", "other": "{count} coins"}})"}}},
          {"ru", {{"a.json", R"({"a.n": "{count} монет"})"}}}},
         {"ru/a.json: \"a.n\": one text, but ", "en/a.json has plural forms"}},
        {"plural forms in a language without known rules",
         {{"xx", {{"a.json", R"({"a.n": {"one": "{count}", "other": "{count}"}})"}}}},
         {"xx/a.json: \"a.n\": plural forms, but no plural rules are known for \"xx\""}},
        {"a language folder without files",
         {{"en", {{"a.json", R"({"a.x": "x"})"}}}, {"ru", {{"notes.txt", "later"}}}},
         {"ru: no .json files"}},
    };
    for (const Case& c : cases) {
        const TextCatalogue::Loaded loaded = load(c.files);
        // EXPECT rather than ASSERT, so one wrong case does not hide the results of those after
        // it.
        EXPECT_FALSE(loaded.ok()) << c.what;
        for (const std::string& fragment : c.expected)
            EXPECT_NE(loaded.error().find(fragment), std::string::npos) << c.what << ": " << loaded.error();
    }
}

// Two different refusals: first a root that does not exist, then one that exists but holds no
// language folder. The folder is created between the two loads, so their order matters.
TEST(TextCatalogueLoad, AMissingOrEmptyRootIsRefused) {
    const TempDir dir;
    EXPECT_NE(TextCatalogue::load(dir / "nowhere").error().find("no folder of texts"), std::string::npos);
    std::filesystem::create_directories(dir / "texts");
    EXPECT_NE(TextCatalogue::load(dir / "texts").error().find("no language folders"), std::string::npos);
}

// The checks run in order on one catalogue, and both the chosen language and the set of missing
// ids carry over from one step to the next.
TEST(TextCatalogueLookup, LooksUpInTheChosenLanguageAndShowsGaps) {
    TextCatalogue::Loaded loaded = load(kGood);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // A reference into loaded, which therefore has to live as long as texts is used.
    TextCatalogue& texts = loaded.catalogue;
    EXPECT_EQ(texts.languages(), (std::vector<std::string>{"en", "ru"}));
    EXPECT_EQ(texts.language(), "en") << "English until told otherwise";
    EXPECT_EQ(texts.text("garage.title"), "my garage");
    EXPECT_TRUE(texts.set_language("ru"));
    EXPECT_EQ(texts.text("garage.title"), "мой гараж");
    EXPECT_EQ(texts.text("menu.play"), "играть") << "ids from every file of the folder";
    EXPECT_FALSE(texts.set_language("de"));
    EXPECT_EQ(texts.language(), "ru") << "an unknown language changes nothing";
    // Names its language in the call, so it answers in English while Russian is still the chosen
    // one.
    EXPECT_EQ(texts.text_in("en", "menu.play"), "play");

    // Has to come before the deliberate gap below, which adds an entry that stays in the set.
    EXPECT_TRUE(texts.missing().empty());
    EXPECT_EQ(texts.text("garage.nothing"), "garage.nothing") << "a gap reads as its id";
    EXPECT_FALSE(texts.find_in("ru", "menu.nothing"));
    // Comparing the whole set proves that "menu.nothing" was not added by find_in. The comparator
    // is spelt out because two sets compare only when their types match, comparator included.
    EXPECT_EQ(texts.missing(), (std::set<std::string, std::less<>>{"garage.nothing"}))
        << "find_in asks, it does not complain";
}

// No language is chosen here, so format uses English, while format_in names Russian itself. Values
// are numbers or text in the same list.
TEST(TextCatalogueLookup, FillsPlaceholdersByName) {
    TextCatalogue::Loaded loaded = load(kGood);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    TextCatalogue& texts = loaded.catalogue;
    EXPECT_EQ(texts.format("garage.price", {{"price", 800}, {"what", "a part"}}), "800 money for a part");
    EXPECT_EQ(texts.format("garage.price", {{"what", "a part"}, {"price", -5}}), "-5 money for a part")
        << "order of the values does not matter; negative numbers keep their sign";
    // The Russian text is "{what} за {price}", so the second value given comes out first.
    EXPECT_EQ(texts.format_in("ru", "garage.price", {{"price", 800}, {"what", "деталь"}}), "деталь за 800");
    // Checked before the incomplete call below, which leaves an entry behind.
    EXPECT_TRUE(texts.missing().empty());

    EXPECT_EQ(texts.format("garage.price", {{"price", 1}}), "1 money for {what}") << "a value not given shows";
    // The gap is remembered as the id, a space and the placeholder in its braces, so it can be
    // told from an id that has no text at all.
    EXPECT_EQ(texts.missing().count("garage.price {what}"), 1u);

    // A label rewritten every frame keeps its buffer.
    std::string out;
    // The longer text goes first: 18 characters, then 13. The second fill needs no more room, so
    // an unchanged address shows that the string was rewritten in place.
    texts.format_to(out, "garage.price", {{"price", 123456}, {"what", "x"}});
    const char* buffer = out.data();
    texts.format_to(out, "garage.price", {{"price", 9}, {"what", "y"}});
    EXPECT_EQ(out, "9 money for y");
    EXPECT_EQ(out.data(), buffer);
}

// The forms by the CLDR rules: English one/other, Russian one/few/many, and
// the languages a third translation would most likely be.
TEST(TextPluralRules, EachCountTakesItsLanguagesForm) {
    // A null-terminated language code with its counts; each count is checked separately against
    // the form name beside it.
    struct Case {
        const char* language;
        std::vector<std::pair<std::int64_t, const char*>> counts;  // count -> form
    };
    // The counts sit where the rules turn. In Russian 21 and 101 end in 1 and take "one", but 11
    // and 111 end in 11 and take "many". Polish gives 21 "many" where Russian gives "one", and
    // Czech gives 22 "other" where Polish gives "few". A negative count takes the form of its
    // size, so -3 is "few". The lowest 64-bit value ends in 8 and takes "many"; its size does not
    // fit the signed type, so simply negating it would overflow.
    const std::vector<Case> cases = {
        {"en", {{0, "other"}, {1, "one"}, {2, "other"}, {11, "other"}, {21, "other"}, {-1, "one"}}},
        {"ru", {{0, "many"}, {1, "one"}, {2, "few"}, {4, "few"}, {5, "many"}, {11, "many"}, {12, "many"},
                {14, "many"}, {21, "one"}, {22, "few"}, {25, "many"}, {101, "one"}, {111, "many"}, {112, "many"},
                {1001, "one"}, {-3, "few"}, {std::numeric_limits<std::int64_t>::min(), "many"}}},
        {"uk", {{1, "one"}, {3, "few"}, {11, "many"}}},
        {"pl", {{1, "one"}, {2, "few"}, {5, "many"}, {21, "many"}, {22, "few"}}},
        {"cs", {{1, "one"}, {3, "few"}, {5, "other"}, {22, "other"}}},
        {"fr", {{0, "one"}, {1, "one"}, {2, "other"}, {1000000, "many"}}},
        {"de", {{1, "one"}, {0, "other"}}},
        {"ja", {{1, "other"}, {2, "other"}}},
    };
    for (const Case& c : cases) {
        const PluralRule* rule = plural_rule(c.language);
        // Stops the whole test on an unknown language, because the pointer is used just below.
        ASSERT_NE(rule, nullptr) << c.language;
        for (const auto& [n, form] : c.counts) {
            const PluralForm chosen = rule->choose(n);
            EXPECT_EQ(plural_form_name(chosen), form) << c.language << " " << n;
            // The loader demands exactly the forms a language lists, so a choice outside that list
            // would have no text to show.
            EXPECT_NE(std::find(rule->forms.begin(), rule->forms.end(), chosen), rule->forms.end())
                << c.language << " " << n << ": a form the language lists";
        }
    }
    // An unknown language gives null, so callers have to check before using the rule.
    EXPECT_EQ(plural_rule("xx"), nullptr);
}

// The value named "count" does two jobs: it picks the form and it fills {count}. It does so
// wherever it stands in the list, which is why the English calls below give it once first and once
// last.
TEST(TextCatalogueLookup, APluralEntryTakesTheFormItsCountNeeds) {
    TextCatalogue::Loaded loaded = load({
        {"en", {{"a.json", R"({"a.coins": {"one": "{count} coin in {place}", "other": "{count} coins in {place}"}})"}}},
        {"ru", {{"a.json", R"({"a.coins": {"one": "{count} монета: {place}", "few": "{count} монеты: {place}",
                              "many": "{count} монет: {place}"}})"}}},
    });
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    TextCatalogue& texts = loaded.catalogue;
    EXPECT_TRUE(texts.is_plural("a.coins"));
    EXPECT_EQ(texts.format("a.coins", {{"count", 1}, {"place", "the park"}}), "1 coin in the park");
    EXPECT_EQ(texts.format("a.coins", {{"place", "the park"}, {"count", 21}}), "21 coins in the park");
    // The same endings as in the rules, now through whole texts: 21 takes the form of 1, 24 that
    // of 3, while 11 and 0 take that of 5.
    const std::vector<std::pair<int, std::string>> russian = {
        {1, "1 монета: парк"}, {3, "3 монеты: парк"}, {5, "5 монет: парк"}, {11, "11 монет: парк"},
        {21, "21 монета: парк"}, {24, "24 монеты: парк"}, {0, "0 монет: парк"}};
    for (const auto& [n, expected] : russian)
        EXPECT_EQ(texts.format_in("ru", "a.coins", {{"count", n}, {"place", "парк"}}), expected);
    // The plural calls so far were given every value, so nothing may have been remembered yet.
    EXPECT_TRUE(texts.missing().empty());

    // Gives pairs of form name and raw text, with the placeholders unfilled. The Russian forms
    // stand in the order one, few, many, so index 1 is "few"; the size is asserted first because
    // the lines below index into the list.
    const auto forms = texts.plural_forms_in("ru", "a.coins");
    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(forms[1].first, "few");
    EXPECT_EQ(forms[1].second, "{count} монеты: {place}");

    // Without a count the last form shows, with its gap showing and remembered.
    EXPECT_EQ(texts.format("a.coins", {{"place", "x"}}), "{count} coins in x");
    EXPECT_EQ(texts.missing().count("a.coins {count}"), 1u);

    // A countdown rewritten every frame still keeps its buffer.
    std::string out;
    // This overload takes the language after the buffer. The two calls pick different forms,
    // "many" for 123456 and "few" for 2, and the longer text again goes first so that the second
    // one fits.
    texts.format_to(out, "ru", "a.coins", {{"count", 123456}, {"place", "набережная"}});
    const char* buffer = out.data();
    texts.format_to(out, "ru", "a.coins", {{"count", 2}, {"place", "парк"}});
    EXPECT_EQ(out, "2 монеты: парк");
    EXPECT_EQ(out.data(), buffer);
}

// A third language is its folder and nothing else in the catalogue: here a
// copy of the English texts as "de" loads beside the game's two and takes
// German plural forms.
TEST(TextCatalogueGame, AThirdLanguageIsOneMoreFolder) {
    // Works on a copy in a temporary folder, so the game's own texts are not touched. The German
    // folder is copied from that copy, which has to exist first.
    const TempDir dir;
    std::filesystem::copy(content_data_dir() / "texts", dir / "texts", std::filesystem::copy_options::recursive);
    std::filesystem::copy(dir / "texts/en", dir / "texts/de", std::filesystem::copy_options::recursive);
    TextCatalogue::Loaded loaded = TextCatalogue::load(dir / "texts");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    // The languages are listed by name and not by when they were made: "de" was copied last and
    // comes first.
    EXPECT_EQ(loaded.catalogue.languages(), (std::vector<std::string>{"de", "en", "ru"}));
    ASSERT_TRUE(loaded.catalogue.set_language("de"));
    // English and German both use the forms one and other, so the copied plural entries are
    // complete as they are. The same copy loaded as Russian would be refused for lacking "few" and
    // "many".
    EXPECT_EQ(loaded.catalogue.format("ads.button.wait", {{"count", 1}}), "Wait 1 second");
    EXPECT_EQ(loaded.catalogue.format("ads.button.wait", {{"count", 2}}), "Wait 2 seconds");
}

TEST(TextCatalogueLookup, AnEngineWithoutACatalogueAnswersWithIds) {
    // The stand-in for engines that were given none (small test fixtures).
    const TextCatalogue empty;
    EXPECT_EQ(empty.text("garage.title"), "garage.title");
    // A loaded catalogue would remember this id as a gap; a default-constructed one answers with
    // the id and records nothing.
    EXPECT_TRUE(empty.missing().empty());
}

// The game's own catalogues: they load (so every language holds the same ids,
// none twice, placeholders alike), and English and Russian are both there.
TEST(TextCatalogueGame, TheGamesTextsLoadInEnglishAndRussianWithTheSameIds) {
    const TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const TextCatalogue& texts = loaded.catalogue;
    EXPECT_EQ(texts.languages(), (std::vector<std::string>{"en", "ru"}));
    EXPECT_EQ(texts.ids("en"), texts.ids("ru"));
    EXPECT_GT(texts.ids("en").size(), 50u) << "the garage, the menu, the services and the places at least";
    // Counted once per language, so an entry that is plural in both adds two; two countdowns in
    // two languages reach the 4 expected below.
    int plurals = 0;
    for (const std::string& language : texts.languages()) {
        // May be null for a language without known plural rules. That only matters once an entry
        // has plural forms, so it is asserted inside the loop, after the plain entries are
        // skipped.
        const PluralRule* rule = plural_rule(language);
        for (const std::string& id : texts.ids(language)) {
            // The id comes from this language's own list, so the lookup is expected to find it and
            // the result is used directly.
            EXPECT_FALSE(texts.find_in(language, id)->empty()) << id << " is empty in " << language;
            const auto forms = texts.plural_forms_in(language, id);
            if (forms.empty()) continue;
            ++plurals;
            ASSERT_NE(rule, nullptr) << language;
            // As many forms as the rule lists, so no count can ask for one that is not there.
            EXPECT_EQ(forms.size(), rule->forms.size()) << id << " in " << language;
            for (const auto& [form, text] : forms) EXPECT_FALSE(text.empty()) << id << " " << form << " in " << language;
        }
    }
    EXPECT_GE(plurals, 4) << "the countdowns on the advert button and in the advert, in both languages";

    // Every folder is a language players can choose, by its stored number, and back.
    const std::span<const std::string_view> choosable = game_languages();
    // Equal sizes, together with the search for each choosable language below, catch both a
    // language offered without texts and a folder that no player could choose.
    ASSERT_EQ(choosable.size(), texts.languages().size());
    for (std::size_t i = 0; i < choosable.size(); ++i) {
        EXPECT_NE(std::find(texts.languages().begin(), texts.languages().end(), choosable[i]), texts.languages().end())
            << choosable[i] << " has no folder of texts";
        // The stored number of a language is its index in game_languages(), kept as a float.
        EXPECT_EQ(language_code(static_cast<float>(i)), choosable[i]);
    }
    // Pins the order of the list: swapping the two would turn a saved choice of English into
    // Russian.
    EXPECT_EQ(language_code(0.0f), "en") << "the stored numbers keep their meaning";
    EXPECT_EQ(language_code(1.0f), "ru");
    // A number between two languages gives an empty code and is not rounded to a neighbour.
    EXPECT_EQ(language_code(0.5f), "");
}

// The counts the game shows read right in Russian: 1 секунду, 3 секунды, 5 секунд, 21 секунду.
TEST(TextCatalogueGame, CountdownsTakeTheirRussianForms) {
    // Loads the real game texts, so rewording these two messages means changing the expected
    // strings here as well.
    const TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const TextCatalogue& texts = loaded.catalogue;
    // 12 ends in 2 but takes the form of 5, while 22 takes the form of 3; a rule that looked only
    // at the last digit would fail on the first of these.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Ждите 1 секунду"}, {3, "Ждите 3 секунды"}, {5, "Ждите 5 секунд"},
        {12, "Ждите 12 секунд"}, {21, "Ждите 21 секунду"}, {22, "Ждите 22 секунды"}};
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(texts.format_in("ru", "ads.button.wait", {{"count", n}}), expected);
    // A second message with its own wording, in both languages; the language is named in each call
    // and the chosen one plays no part.
    EXPECT_EQ(texts.format_in("ru", "services.advert.reward_in", {{"count", 4}}), "Награда через 4 секунды");
    EXPECT_EQ(texts.format_in("en", "services.advert.reward_in", {{"count", 1}}), "Reward in 1 second");
    EXPECT_EQ(texts.format_in("en", "services.advert.reward_in", {{"count", 15}}), "Reward in 15 seconds");
}

// The first code point of a UTF-8 text (0 for an empty one).
char32_t first_code_point(std::string_view s) {
    if (s.empty()) return 0;
    // Plain char may be signed, and then a Cyrillic lead byte would be negative and pass the ASCII
    // test below.
    const auto b = static_cast<unsigned char>(s[0]);
    // ASCII is its own code point. A lone byte is returned as it is, so the second one is never
    // read when it is not there.
    if (b < 0x80 || s.size() < 2) return b;
    // Joins the low five bits of the first byte to the low six of the second, the two-byte form
    // that Cyrillic letters use. For "м", bytes D0 BC, that is 0x10 shifted by six, plus 0x3C,
    // which makes 0x43C.
    return (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(s[1]) & 0x3F);
}
bool starts_lower_case(std::string_view s) {
    const char32_t c = first_code_point(s);
    // The letter ё needs its own test because its code point, U+0451, lies outside the run from а
    // to я, which ends at U+044F.
    return (c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я') || c == U'ё';
}

// Labels and sentences start with a capital in both languages; the only texts
// that do not are the car parts' names, which go inside another ("Open {part}"),
// and the on-screen keyboard's small letters.
TEST(TextCatalogueGame, EveryLabelStartsWithACapitalAndIsSpeltRight) {
    const TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const TextCatalogue& texts = loaded.catalogue;
    // Tries the helper itself first: if it answered false to everything, the loop below would pass
    // without checking anything.
    EXPECT_TRUE(starts_lower_case("мой гараж"));
    EXPECT_TRUE(starts_lower_case("ёлка"));
    EXPECT_FALSE(starts_lower_case("Мой гараж"));
    for (const std::string& language : texts.languages())
        for (const std::string& id : texts.ids(language)) {
            const std::string_view text = *texts.find_in(language, id);
            // The ids for open and close share the prefix of the part names but are labels
            // themselves, so they are taken out of the exception and checked like the rest.
            if ((id.starts_with("car.part.") && id != "car.part.open" && id != "car.part.close") || id == "keyboard.lower")
                continue;
            // A text that begins with a digit, a quote or a placeholder's brace counts as not
            // lower case and passes.
            EXPECT_FALSE(starts_lower_case(text)) << language << " " << id << ": \"" << text << "\"";
            // Looks for a misspelt stem; the word at the end of the message shows the right
            // spelling.
            EXPECT_EQ(text.find("конфеденц"), std::string_view::npos) << language << " " << id << ": конфиденциальности";
        }
}

// Runs the real program instead of calling the loader, so it also covers the way from a refused
// catalogue to the exit code and the error output.
TEST(TextCatalogueGame, ABrokenCatalogueStopsTheGameAtStartNamingTheFile) {
    const TempDir dir;
    // Everything is copied first and one file then overwritten, so the broken file is the only
    // difference from the game's own content.
    std::filesystem::copy(content_data_dir(), dir / "content", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "content/texts/ru/garage.json", std::ios::binary) << "{\"garage.title.main\": }";
    const testing::RunResult r = testing::run_talmesa(
        {{"--headless", "--frames", "5", "--data-dir", (dir / "data").string()}, dir.path(),
         {{"TALMESA_DATA", (dir / "content").string()}}, std::chrono::seconds(60)});
    // Checked first, because the exit code and output of a run that timed out would say nothing
    // about the catalogue.
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("ru/garage.json: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 1, column"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace talmesa
