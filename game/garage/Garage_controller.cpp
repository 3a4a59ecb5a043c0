#include "game/garage/Garage_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/services/device.hpp"
#include "game/world/save_keys.hpp"

namespace talmesa {

void Garage_controller::awake() {
    PrefStore& store = prefs();
    // The first screen to read the language while it is unset decides it from the device, and stores it.
    const DeviceServices* device = engine().service<DeviceServices>();
    language_nomber = read_language(store, device ? device->language() : std::string());
    moneys = read(store, keys::moneys_save);
    gold_parts = read(store, keys::goldparts_save);
    power_engine_lvl = read(store, keys::power_engine_lvl_save);
    maxspeed_lvl = read(store, keys::maxspeed_lvl_save);
    game_quality = read(store, keys::GameQuality);
    sound_volume = read(store, keys::GameSoundVolume);
}

}  // namespace talmesa
