#pragma once
// What the game asks of the device: its language, opening a web address,
// and the app's own identifier.
#include <string>
#include <string_view>
#include <vector>

namespace talmesa {

class DeviceServices {
public:
    virtual ~DeviceServices() = default;
    // An ISO 639 language code such as "en", "ru", "uk" (lower case), or "" when unknown.
    virtual std::string language() const = 0;
    // Opens a web or store address in the system's browser. Only http, https
    // and market addresses are opened; anything else is refused (false).
    virtual bool open_url(std::string_view url) = 0;
    virtual std::string app_identifier() const = 0;
};

// True for addresses we are willing to hand to the system: http, https or
// market, with no spaces or control characters.
bool is_openable_url(std::string_view url);

// The language code out of a locale string such as "uk_UA.UTF-8" or "be-BY".
std::string language_code_of_locale(std::string_view locale);

// SDL's preferred locales, else $LC_ALL / $LC_MESSAGES / $LANG; SDL_OpenURL.
class SdlDeviceServices final : public DeviceServices {
public:
    explicit SdlDeviceServices(std::string app_identifier) : app_identifier_(std::move(app_identifier)) {}
    std::string language() const override;
    bool open_url(std::string_view url) override;
    std::string app_identifier() const override { return app_identifier_; }

private:
    std::string app_identifier_;
};

// For tests and headless runs: a set language, and opened addresses recorded.
class ScriptedDeviceServices final : public DeviceServices {
public:
    std::string language_code = "en";
    std::string identifier = "com.talmesa.citygame";
    std::vector<std::string> opened;

    std::string language() const override { return language_code; }
    bool open_url(std::string_view url) override;
    std::string app_identifier() const override { return identifier; }
};

}  // namespace talmesa
