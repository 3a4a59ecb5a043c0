#include "game/ads/reclam_controller.hpp"
#include "game/shared/counters.hpp"

#include <algorithm>
#include <climits>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/services/adverts.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_text.hpp"
#include "game/garage/Garage_controller.hpp"
#include "game/shared/save_keys.hpp"

namespace talmesa {

namespace {
constexpr Nanos kSecond = 1'000'000'000;
}

// Without a garage controller the answer is false, which selects English.
bool reclam_controller::russian() const {
    const Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr;
    return g && g->language_nomber == 1.0f;
}

void reclam_controller::start() {
    // A request from before the city was up is not served.
    Garage_controller::reclam_video_on = false;
    if (text_advert_notice) text_advert_notice->game_object().set_active(false);
    AdService* ads = engine().service<AdService>();
    if (ads && ads->is_supported()) {
        const AppSettings* settings = engine().service<AppSettings>();
        ads->initialize(settings ? settings->app_identifier : std::string(), true);
    }
}

Nanos reclam_controller::timer() const { return cooldown_end_ - clock().time_ns(); }

void reclam_controller::update() {
    AdService* ads = engine().service<AdService>();
    if (Garage_controller::reclam_video_on) {
        if (timer() < kServeBelow) ShowRewards();
        log().line("ShowRewards");
        Garage_controller::reclam_video_on = false;
    }

    const TextCatalogue& texts = TextCatalogue::of(engine());
    const std::string_view language = russian() ? "ru" : "en";
    const Nanos left_ns = timer();
    if (left_ns > 0) {
        const Nanos left = (left_ns + kSecond - 1) / kSecond;
        texts.format_to(label_, language, "ads.button.wait", {{"count", left}});
    } else if (!showing_) {
        // While one plays the service is busy, not offline: the label stays as it was.
        const bool ready = ads && ads->is_ready();
        label_ = texts.text_in(language, ready ? "ads.button.watch" : "ads.button.no_internet");
    }
    if (text_whatchvideo && text_whatchvideo->text != label_) text_whatchvideo->set_text(label_);
    // During the cool-down a press would be dropped: the button shows dimmed
    // instead, and wakes for the last moment in which a press is served.
    if (GameObject* b = text_whatchvideo ? text_whatchvideo->game_object().parent() : nullptr) {
        if (Button* button = b->get_component<Button>()) button->interactable = !showing_ && left_ns < kServeBelow;
    }

    if (text_advert_notice && text_advert_notice->game_object().active_self() && clock().time_ns() >= notice_end_)
        text_advert_notice->game_object().set_active(false);
}

void reclam_controller::ShowRewards() {
    AdService* ads = engine().service<AdService>();
    if (!ads || !ads->is_ready(kPlacement)) {
        notice("ads.notice.unavailable");
        return;
    }
    // One advert at a time: a second press while one plays is not another advert.
    if (showing_) return;
    // Set before show(), so that an outcome delivered inside the call is not overwritten and
    // showing_ left true for good.
    showing_ = true;
    // The handle is tested when the outcome arrives, so one that comes after the controller is
    // gone is ignored.
    ads->show(kPlacement, [self = Handle<reclam_controller>(this)](AdOutcome outcome) {
        if (self) self->on_outcome(outcome);
    });
}

// Only a finished advert pays and starts a cool-down; after a skipped or failed one the player may
// ask again at once. If 0.3 s of the old cool-down remains here, the new one lasts 20.3 s.
void reclam_controller::on_outcome(AdOutcome outcome) {
    showing_ = false;
    if (outcome != AdOutcome::finished) {
        notice(outcome == AdOutcome::skipped ? "ads.notice.skipped" : "ads.notice.failed");
        return;
    }
    Garage_controller::moneys = add_to_counter(Garage_controller::moneys, kReward);
    // Saved at once, before the garage texts are refreshed from the shared total.
    write(prefs(), keys::moneys_save, Garage_controller::moneys);
    if (Garage_controller* g = garage_controller ? garage_controller->get_component<Garage_controller>() : nullptr)
        g->InsertAllText();
    // What was left of a cool-down (a request is served in its last half second) adds on.
    cooldown_end_ = std::max(cooldown_end_, clock().time_ns()) + kCooldown;
    log().line("+400 moneys");
}

// A newer notice replaces the text and restarts the full kNoticeShown.
void reclam_controller::notice(std::string_view id) {
    if (!text_advert_notice) return;
    text_advert_notice->set_text(std::string(TextCatalogue::of(engine()).text_in(russian() ? "ru" : "en", id)));
    text_advert_notice->game_object().set_active(true);
    notice_end_ = clock().time_ns() + kNoticeShown;
}

}  // namespace talmesa
