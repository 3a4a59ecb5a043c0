/*
 * Puts a timed advert and a star-rating dialog on top of the running scene, each on its own canvas
 * above the game's screens. A cached, polled web check gates both: the advert asks it when
 * readiness is queried and again when shown, the review only when a ticket is requested. Building
 * a canvas also attaches a component that owns the outcome, and the buttons reach that component
 * through handles they test first. That component reports through a callback for the advert, or
 * the shared pending result for the review, and does so even if the canvas is destroyed early.
 */
#include "engine/services/overlay_services.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/services/app_settings.hpp"
#include "engine/text/text_catalogue.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/icons.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_builders.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_text.hpp"

namespace talmesa {

namespace {
constexpr int kOverlaySortOrder = 1000;  // over every screen of the game

// Dereferences without a check, so it is only for objects that carry a RectTransform.
RectTransform& rect(GameObject& o) { return *o.get_component<RectTransform>(); }

// In the catalogue's current language: the one the player chose in the game.
std::string say(Engine& engine, std::string_view id) { return std::string(TextCatalogue::of(engine).text(id)); }

// The advert: plays for its length, offers to skip after a while, and
// reports how it ended exactly once — also when its scene goes away.
class AdvertPlayer : public Component {
public:
    // Doubles as the "not reported yet" flag: whichever ending comes first empties it, and later
    // ones find nothing to call.
    std::function<void(AdOutcome)> done;
    double length = 15.0;
    double skippable_after = 5.0;
    Handle<UiText> countdown;
    Handle<GameObject> skip_button;
    Handle<RectTransform> progress;
    Handle<GameObject> car;

    void start() override { start_routine(play()); }
    void finish(AdOutcome outcome) {
        if (!done) return;
        // The callback is moved to a local and the member cleared before destroy(), so on_destroy
        // has nothing left to report and the call no longer depends on this component still being
        // there.
        auto d = std::move(done);
        done = nullptr;
        game_object().destroy();
        d(outcome);
    }
    void on_destroy() override {
        if (done) {
            auto d = std::move(done);
            done = nullptr;
            d(AdOutcome::failed);
        }
    }

private:
    // Advances once per frame by the engine clock's delta. Both times are read once at the
    // beginning, so they must be set before start() runs. A length of zero or less skips the loop
    // and finishes straight away.
    Routine play() {
        // Counted in whole nanoseconds of frame time: the advert ends, and
        // offers to skip, on the frames that reach those times.
        constexpr Nanos kSecond = 1'000'000'000;
        const Nanos length_ns = to_nanos(length);
        const Nanos skippable_ns = to_nanos(skippable_after);
        Nanos shown_ns = 0;
        int shown_left = -1;
        std::string line;
        while (shown_ns < length_ns) {
            co_await next_frame();
            shown_ns += clock().delta_ns();
            const double shown = to_seconds(shown_ns);
            // Whole seconds still to go, any part of one counting as one.
            const int left = static_cast<int>((std::max<Nanos>(0, length_ns - shown_ns) + kSecond - 1) / kSecond);
            // The text is rebuilt only when the number changes, and the initial -1 makes the first
            // frame write it. With a 15 s length, 0.5 s shown leaves 14.5 s and reads 15; exactly
            // 1 s shown reads 14; an overshoot on the last frame is held at 0.
            if (countdown && left != shown_left) {
                shown_left = left;
                TextCatalogue::of(engine()).format_to(line, "services.advert.reward_in", {{"count", left}});
                countdown->set_text(line);
            }
            if (skip_button && shown_ns >= skippable_ns) skip_button->set_active(true);
            // The fill is stretched inside its track, so its right anchor is the fraction played:
            // 6 s of 15 gives 0.4. The min keeps a long last frame from pushing the bar past the
            // track.
            if (progress) progress->anchor_max.x = static_cast<float>(std::min(1.0, shown / length));
            // The advert's one star: a car that drives across its screen.
            if (car) {
                // One crossing takes 4 s and then starts again from the left: at 5 s shown the
                // remainder is 1, t is 0.25 and x is -350.
                const double t = std::fmod(shown, 4.0) / 4.0;
                rect(*car).anchored_position.x = static_cast<float>(-700.0 + 1400.0 * t);
            }
        }
        finish(AdOutcome::finished);
    }
};

// The review dialog: five stars, send or not now. Either way the flow ends
// with success, as a store's own dialog does: it never says what was chosen.
class ReviewDialog : public Component {
public:
    // A copy of what launch_review returned to its caller; delivering here completes the caller's
    // wait.
    Pending<ReviewResult> result;
    bool delivered = false;
    void close(bool ok, std::string error = {}) {
        if (delivered) return;
        // Set before delivering and destroying, so neither a second click nor on_destroy can
        // deliver again.
        delivered = true;
        ReviewResult r;
        r.ok = ok;
        r.error = std::move(error);
        result.deliver(r);
        game_object().destroy();
    }
    // Reached undelivered when the canvas goes without a button press, such as with its scene. The
    // waiting caller then gets an error instead of waiting for good.
    void on_destroy() override {
        if (!delivered) {
            delivered = true;
            ReviewResult r;
            r.error = "review dialog closed";
            result.deliver(r);
        }
    }
};
}  // namespace

// Driven by being called: it first collects a finished reply, then may start the next request.
// Until a reply is in, it returns the previous answer, so the very first call returns false.
bool Connectivity::online() {
    if (pending_ && pending_->ready()) {
        online_ = pending_->value().ok;
        pending_.reset();
    }
    const auto now = std::chrono::steady_clock::now();
    // The interval runs from the start of the last request, not its reply: one sent at 0 s is
    // followed by another on the first call from 20 s on, provided it has been answered. asked_
    // lets the first request go without that wait. With an empty address nothing is sent and the
    // answer stays false.
    if (!pending_ && (!asked_ || now - checked_ >= kRecheck) && !url_.empty()) {
        asked_ = true;
        checked_ = now;
        pending_ = web_.get(url_);
    }
    return online_;
}

OverlayAdService::OverlayAdService(Engine& engine, Connectivity& connectivity, const AppSettings& settings)
    : engine_(engine),
      connectivity_(connectivity),
      length_(settings.advert_length_seconds),
      skippable_after_(settings.advert_skippable_after) {}

void OverlayAdService::initialize(std::string_view game_id, bool test_mode) {
    test_mode_ = test_mode;
    engine_.log().line("adverts: in-game overlay for " + std::string(game_id) + (test_mode ? " (test mode)" : ""));
}

bool OverlayAdService::is_ready(std::string_view /*placement*/) const { return is_ready(); }

// Asking also drives the connection check. While an advert is up the first test fails, so no check
// is made from here.
bool OverlayAdService::is_ready() const { return !showing() && connectivity_.online(); }

// Nothing resets overlay_; this relies on the handle testing false once the canvas is destroyed.
bool OverlayAdService::showing() const { return static_cast<bool>(overlay_); }

// On refusal the callback runs before this returns; otherwise it runs when the advert ends.
void OverlayAdService::show(std::string_view /*placement*/, std::function<void(AdOutcome)> done) {
    Scene* scene = engine_.scene();
    if (!scene || showing() || !connectivity_.online()) {
        if (done) done(AdOutcome::failed);
        return;
    }
    Scene& s = *scene;
    GameObject& canvas = make_canvas(s, "AdvertOverlay", kOverlaySortOrder);
    UiImage& shade = make_image(s, "shade", canvas, glm::vec4(0.02f, 0.03f, 0.06f, 0.96f));
    rect(shade.game_object()).stretch();
    UiText& title = make_text(s, "title", canvas, say(engine_, "services.advert.title"), 64);
    title.bold = true;
    rect(title.game_object()).place(anchors::center, {0, 300}, {1500, 100});
    UiText& line = make_text(s, "line", canvas, say(engine_, "services.advert.line"), 40);
    line.color = ui_colors::hint;
    rect(line.game_object()).place(anchors::center, {0, 210}, {1500, 70});
    UiImage& car = make_image(s, "car", canvas, ui_colors::accent);
    car.set_icon(IconKind::car, 256);
    car.raycast_target = false;
    rect(car.game_object()).place(anchors::center, {0, 0}, {300, 300});
    UiImage& track = make_image(s, "track", canvas, glm::vec4(1, 1, 1, 0.15f), 8.0f);
    rect(track.game_object()).place(anchors::center, {0, -240}, {1200, 16});
    UiImage& fill = make_image(s, "fill", track.game_object(), ui_colors::accent, 8.0f);
    rect(fill.game_object()).stretch();
    // Must follow stretch(), which would otherwise leave the bar full; it begins with no width and
    // the player widens it.
    rect(fill.game_object()).anchor_max.x = 0.0f;
    UiText& countdown = make_text(s, "countdown", canvas, "", 40);
    rect(countdown.game_object()).place(anchors::center, {0, -310}, {800, 70});
    Button& skip = make_button(s, "advert_skip", canvas, say(engine_, "services.advert.skip"));
    rect(skip.game_object()).place(anchors::top_right, {-300, -60}, {300, 120});
    skip.game_object().set_active(false);
    // Esc or B skip it once skipping is offered, as the button does.
    canvas.get_component<Canvas>()->navigable = true;
    skip.cancel_rank = 1;

    AdvertPlayer& player = canvas.add_component<AdvertPlayer>();
    player.done = std::move(done);
    player.length = length_;
    player.skippable_after = skippable_after_;
    player.countdown = &countdown;
    player.skip_button = &skip.game_object();
    player.progress = &rect(fill.game_object());
    player.car = &car.game_object();
    skip.on_click.add([p = Handle<AdvertPlayer>(&player)] {
        if (p) p->finish(AdOutcome::skipped);
    });
    overlay_ = &canvas;
}

// Ids start at 1, and only the newest ticket is honoured: after two successful requests ticket 2
// can be launched and ticket 1 is refused. A failed request leaves an earlier ticket valid.
Pending<ReviewResult> OverlayReviewService::request_review() {
    Pending<ReviewResult> pending;
    ReviewResult r;
    r.ok = connectivity_.online();
    if (r.ok) {
        r.ticket.id = next_ticket_++;
        issued_ = r.ticket.id;
    } else {
        r.error = "no connection to the store";
    }
    // Posted rather than delivered here, so the caller holds the pending result before it
    // completes.
    engine_.post_to_main([pending, r]() mutable { pending.deliver(r); });
    return pending;
}

Pending<ReviewResult> OverlayReviewService::launch_review(ReviewTicket ticket) {
    Pending<ReviewResult> pending;
    Scene* scene = engine_.scene();
    // A refused launch leaves issued_ alone, so a current ticket turned down for want of a scene
    // can be tried again.
    if (!ticket || ticket.id != issued_ || !scene) {
        ReviewResult r;
        r.error = ticket ? "review ticket already used" : "no review ticket";
        engine_.post_to_main([pending, r]() mutable { pending.deliver(r); });
        return pending;
    }
    issued_ = 0;  // a ticket is good for one review
    Scene& s = *scene;
    GameObject& canvas = make_canvas(s, "ReviewDialog", kOverlaySortOrder);
    // Keys and a pad answer it too: the arrows walk the stars and the two
    // buttons, Enter sends, Esc or B is "not now".
    canvas.get_component<Canvas>()->navigable = true;
    UiImage& shade = make_image(s, "shade", canvas, glm::vec4(0, 0, 0, 0.55f));
    rect(shade.game_object()).stretch();
    UiImage& panel = make_image(s, "panel", canvas, ui_colors::panel, 28.0f);
    panel.color.a = 1.0f;  // over the rating terminal's own panels: they must not show through
    rect(panel.game_object()).place(anchors::center, {0, 0}, {900, 520});
    UiText& title = make_text(s, "title", panel.game_object(), say(engine_, "services.review.title"), 52);
    title.bold = true;
    rect(title.game_object()).place(anchors::top, {0, -40}, {820, 80});
    rect(title.game_object()).pivot = {0.5f, 1.0f};
    ReviewDialog& dialog = canvas.add_component<ReviewDialog>();
    dialog.result = pending;
    // Shared by the star and send callbacks, which run after this function has returned. Five
    // matches the stars, which all start gold.
    auto stars = std::make_shared<int>(5);
    std::vector<Handle<UiImage>> star_images;
    for (int i = 0; i < 5; ++i) {
        Button& star = make_button(s, "review_star_" + std::to_string(i + 1), panel.game_object(), "★",
                                   glm::vec4(0.0f));
        // Centres the row on the panel at 140 unit steps: x runs -280, -140, 0, 140, 280.
        rect(star.game_object()).place(anchors::center, {(i - 2) * 140.0f, 20.0f}, {120, 120});
        if (GameObject* label = star.game_object().child("text")) {
            auto* t = label->get_component<UiText>();
            t->font_size = 90;
            t->max_size = 90;  // the label fits itself from this size down
            t->color = ui_colors::gold;
        }
        star.on_click.add([stars, i, p = Handle<GameObject>(&panel.game_object())] {
            *stars = i + 1;
            // Repaints the whole row, so a lower choice also dims the stars above it. Clicking the
            // third star has i = 2: the count becomes 3, stars 1 to 3 turn gold and 4 and 5 take
            // the hint colour. The lookup depends on the names given to the buttons above.
            if (!p) return;
            for (int k = 0; k < 5; ++k)
                if (GameObject* b = p->child("review_star_" + std::to_string(k + 1)))
                    if (GameObject* l = b->child("text"))
                        l->get_component<UiText>()->color = k <= i ? ui_colors::gold : ui_colors::hint;
        });
    }
    Button& send = make_button(s, "review_send", panel.game_object(), say(engine_, "services.review.send"), ui_colors::accent);
    rect(send.game_object()).place(anchors::bottom, {170, 50}, {300, 110});
    Button& later = make_button(s, "review_later", panel.game_object(), say(engine_, "services.review.later"));
    rect(later.game_object()).place(anchors::bottom, {-170, 50}, {300, 110});
    send.preferred_focus = true;
    later.cancel_rank = 1;
    Handle<ReviewDialog> d(&dialog);
    Engine* engine = &engine_;
    // The star count goes only to the log; the result carries no rating. The engine is held by
    // plain pointer, so it must outlive the dialog.
    send.on_click.add([d, stars, engine] {
        engine->log().line("review: " + std::to_string(*stars) + " stars");
        if (d) d->close(true);
    });
    later.on_click.add([d] {
        if (d) d->close(true);
    });
    return pending;
}

}  // namespace talmesa
