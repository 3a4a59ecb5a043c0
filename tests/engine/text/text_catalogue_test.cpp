// The language catalogues: what loads, what is refused and how the refusal
// names its place, lookups and placeholders, and the game's own catalogues.
#include "engine/text/text_catalogue.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "engine/services/app_settings.hpp"
#include "tests/e2e/run_binary.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

using testing::TempDir;

// language -> file name -> contents
using Files = std::map<std::string, std::map<std::string, std::string>>;

void write_files(const std::filesystem::path& root, const Files& files) {
    for (const auto& [language, list] : files) {
        std::filesystem::create_directories(root / language);
        for (const auto& [name, text] : list) std::ofstream(root / language / name, std::ios::binary) << text;
    }
}

TextCatalogue::Loaded load(const Files& files) {
    const TempDir dir;
    write_files(dir / "texts", files);
    return TextCatalogue::load(dir / "texts");
}

const Files kGood = {
    {"en", {{"garage.json", R"({"garage.title": "my garage", "garage.price": "{price} money for {what}"})"},
            {"menu.json", R"({"menu.play": "play"})"}}},
    {"ru", {{"garage.json", R"({"garage.title": "мой гараж", "garage.price": "{what} за {price}"})"},
            {"menu.json", R"({"menu.play": "играть"})"}}},
};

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
         {"en/a.json: \"a.x\": expected text, found number"}},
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
        {"a language folder without files",
         {{"en", {{"a.json", R"({"a.x": "x"})"}}}, {"ru", {{"notes.txt", "later"}}}},
         {"ru: no .json files"}},
    };
    for (const Case& c : cases) {
        const TextCatalogue::Loaded loaded = load(c.files);
        EXPECT_FALSE(loaded.ok()) << c.what;
        for (const std::string& fragment : c.expected)
            EXPECT_NE(loaded.error().find(fragment), std::string::npos) << c.what << ": " << loaded.error();
    }
}

TEST(TextCatalogueLoad, AMissingOrEmptyRootIsRefused) {
    const TempDir dir;
    EXPECT_NE(TextCatalogue::load(dir / "nowhere").error().find("no folder of texts"), std::string::npos);
    std::filesystem::create_directories(dir / "texts");
    EXPECT_NE(TextCatalogue::load(dir / "texts").error().find("no language folders"), std::string::npos);
}

TEST(TextCatalogueLookup, LooksUpInTheChosenLanguageAndShowsGaps) {
    TextCatalogue::Loaded loaded = load(kGood);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    TextCatalogue& texts = loaded.catalogue;
    EXPECT_EQ(texts.languages(), (std::vector<std::string>{"en", "ru"}));
    EXPECT_EQ(texts.language(), "en") << "English until told otherwise";
    EXPECT_EQ(texts.text("garage.title"), "my garage");
    EXPECT_TRUE(texts.set_language("ru"));
    EXPECT_EQ(texts.text("garage.title"), "мой гараж");
    EXPECT_EQ(texts.text("menu.play"), "играть") << "ids from every file of the folder";
    EXPECT_FALSE(texts.set_language("de"));
    EXPECT_EQ(texts.language(), "ru") << "an unknown language changes nothing";
    EXPECT_EQ(texts.text_in("en", "menu.play"), "play");

    EXPECT_TRUE(texts.missing().empty());
    EXPECT_EQ(texts.text("garage.nothing"), "garage.nothing") << "a gap reads as its id";
    EXPECT_FALSE(texts.find_in("ru", "menu.nothing"));
    EXPECT_EQ(texts.missing(), (std::set<std::string, std::less<>>{"garage.nothing"}))
        << "find_in asks, it does not complain";
}

TEST(TextCatalogueLookup, FillsPlaceholdersByName) {
    TextCatalogue::Loaded loaded = load(kGood);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    TextCatalogue& texts = loaded.catalogue;
    EXPECT_EQ(texts.format("garage.price", {{"price", 800}, {"what", "a part"}}), "800 money for a part");
    EXPECT_EQ(texts.format("garage.price", {{"what", "a part"}, {"price", -5}}), "-5 money for a part")
        << "order of the values does not matter; negative numbers keep their sign";
    EXPECT_EQ(texts.format_in("ru", "garage.price", {{"price", 800}, {"what", "деталь"}}), "деталь за 800");
    EXPECT_TRUE(texts.missing().empty());

    EXPECT_EQ(texts.format("garage.price", {{"price", 1}}), "1 money for {what}") << "a value not given shows";
    EXPECT_EQ(texts.missing().count("garage.price {what}"), 1u);

    // A label rewritten every frame keeps its buffer.
    std::string out;
    texts.format_to(out, "garage.price", {{"price", 123456}, {"what", "x"}});
    const char* buffer = out.data();
    texts.format_to(out, "garage.price", {{"price", 9}, {"what", "y"}});
    EXPECT_EQ(out, "9 money for y");
    EXPECT_EQ(out.data(), buffer);
}

TEST(TextCatalogueLookup, AnEngineWithoutACatalogueAnswersWithIds) {
    // The stand-in for engines that were given none (small test fixtures).
    const TextCatalogue empty;
    EXPECT_EQ(empty.text("garage.title"), "garage.title");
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
    for (const std::string& id : texts.ids("ru"))
        EXPECT_FALSE(texts.find_in("ru", id)->empty()) << id << " is empty in Russian";
}

// The first code point of a UTF-8 text (0 for an empty one).
char32_t first_code_point(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = static_cast<unsigned char>(s[0]);
    if (b < 0x80 || s.size() < 2) return b;
    return (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(s[1]) & 0x3F);
}
bool starts_lower_case(std::string_view s) {
    const char32_t c = first_code_point(s);
    return (c >= U'a' && c <= U'z') || (c >= U'а' && c <= U'я') || c == U'ё';
}

// Labels and sentences start with a capital in both languages; the only texts
// that do not are the car parts' names, which go inside another ("Open {part}"),
// and the on-screen keyboard's small letters.
TEST(TextCatalogueGame, EveryLabelStartsWithACapitalAndIsSpeltRight) {
    const TextCatalogue::Loaded loaded = TextCatalogue::load(content_data_dir() / "texts");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const TextCatalogue& texts = loaded.catalogue;
    EXPECT_TRUE(starts_lower_case("мой гараж"));
    EXPECT_TRUE(starts_lower_case("ёлка"));
    EXPECT_FALSE(starts_lower_case("Мой гараж"));
    for (const std::string& language : texts.languages())
        for (const std::string& id : texts.ids(language)) {
            const std::string_view text = *texts.find_in(language, id);
            if ((id.starts_with("car.part.") && id != "car.part.open" && id != "car.part.close") || id == "keyboard.lower")
                continue;
            EXPECT_FALSE(starts_lower_case(text)) << language << " " << id << ": \"" << text << "\"";
            EXPECT_EQ(text.find("конфеденц"), std::string_view::npos) << language << " " << id << ": конфиденциальности";
        }
}

TEST(TextCatalogueGame, ABrokenCatalogueStopsTheGameAtStartNamingTheFile) {
    const TempDir dir;
    std::filesystem::copy(content_data_dir(), dir / "content", std::filesystem::copy_options::recursive);
    std::ofstream(dir / "content/texts/ru/garage.json", std::ios::binary) << "{\"garage.title.main\": }";
    const testing::RunResult r = testing::run_talmesa(
        {{"--headless", "--frames", "5", "--data-dir", (dir / "data").string()}, dir.path(),
         {{"TALMESA_DATA", (dir / "content").string()}}, std::chrono::seconds(60)});
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("ru/garage.json: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 1, column"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace talmesa
