/*
 * Checks how the services handle text from outside the program: addresses to open, locale names
 * and the settings file. Tables of cases run through one function each, and a failure names its
 * input. The address check links the tests, since the device applies it before opening and the
 * addresses loaded from settings must pass it too. Settings are read in two ways:
 * load_app_settings logs a problem and falls back to defaults, while read_app_settings hands the
 * error to its caller.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/services/device.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace talmesa {
namespace {

TEST(ServicesDevice, OnlyWebAndStoreAddressesMayBeOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.talmesa.citygame", true},
        {"http://talmesa.games/privacy", true},
        {"market://details?id=com.talmesa.citygame", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://a.example/ x", false},
        {"https://a.example/\n--option", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_openable_url(c.url), c.ok) << c.url;
    ScriptedDeviceServices device;
    EXPECT_FALSE(device.open_url("file:///tmp/x"));
    EXPECT_TRUE(device.open_url("https://talmesa.games/privacy"));
    // Only the accepted address is recorded; the refused one leaves no trace.
    EXPECT_EQ(device.opened, (std::vector<std::string>{"https://talmesa.games/privacy"}));
}

TEST(ServicesDevice, LanguageCodeFromLocaleStrings) {
    struct Case {
        const char* locale;
        const char* code;
    };
    const Case cases[] = {{"uk_UA.UTF-8", "uk"}, {"ru", "ru"}, {"be-BY", "be"}, {"de_DE@euro", "de"},
                          {"C", ""},           {"POSIX", ""}, {"", ""},        {"EN_us", "en"}};
    // The code ends at the first separator and is lowercased, so "EN_us" gives "en". "C" and
    // "POSIX" name no language and give an empty string.
    for (const Case& c : cases) EXPECT_EQ(language_code_of_locale(c.locale), c.code) << c.locale;
}

TEST(ServicesDevice, SettingsFileGivesEveryAddressAndBadFilesFallBack) {
    Log log;
    log.set_echo(false);
    const AppSettings s = load_app_settings(content_data_dir() / "settings.json", log);
    // A good file logs nothing. This also proves that the "not found" looked for below comes from
    // the second load.
    EXPECT_TRUE(log.lines().empty());
    for (const std::string* url : {&s.maker_page_url, &s.privacy_policy_url, &s.connectivity_url})
        EXPECT_TRUE(is_openable_url(*url)) << *url;
    EXPECT_TRUE(is_openable_url(s.store_page_url()));
    EXPECT_NE(s.store_page_url().find(s.app_identifier), std::string::npos);

    const AppSettings fallback = load_app_settings("/nonexistent/settings.json", log);
    EXPECT_TRUE(log.contains("not found"));
    EXPECT_EQ(fallback.app_identifier, AppSettings{}.app_identifier);
}

TEST(ServicesDevice, ABadSettingsFileNamesItselfAndThePlace) {
    const testing::TempDir dir;
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"app_identifier\": \"x\",\n \"connectivity_url\": }", "not valid JSON: parse error at line 2"},
        {"{\"app_identifier\": \"x\",\n \"connectivity_url\": }", "line 2"},
        {"[1, 2]", "expected an object at the top"},
        {R"({"privacy_policy_url": 7})", "privacy_policy_url: must be text"},
        {R"({"advert_length_seconds": -1})", "advert_length_seconds: must be a number of seconds"},
        {R"({"advert_skippable_after": "5"})", "advert_skippable_after: must be a number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = dir / "settings.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read. Each case overwrites the one before.
        std::ofstream(file) << c.text;
        const AppSettingsLoad r = read_app_settings(file);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(file.string() + ": "), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        // The first two cases hold a readable identifier "x" ahead of the error, and even that
        // must not get through.
        EXPECT_EQ(r.settings.app_identifier, AppSettings{}.app_identifier) << "all or nothing";
    }
}

}  // namespace
}  // namespace talmesa
