// The in-game advert and review layers: readiness from the connection,
// how an advert ends, and the review dialog's answers.
#include <gtest/gtest.h>

#include "engine/services/overlay_services.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/support/focus_walk.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Stands for the page answering: a 200 with everything else left at its defaults.
WebResult ok_reply() {
    WebResult r;
    r.ok = true;
    r.status = 200;
    return r;
}

// A short advert, set before the service reads the settings.
struct ShortAdvertHarness : Harness {
    ShortAdvertHarness() {
        // The step lengths in the tests below are picked around these two numbers, 1 s to skip and
        // 3 s to end, so changing either means changing those too.
        settings().advert_length_seconds = 3.0;
        settings().advert_skippable_after = 1.0;
    }
};

// Members are built top to bottom and destroyed in reverse. The harness comes before the services
// that take its engine, and outcomes outlives them all, since the callback in show() writes to it
// through this.
struct Layers {
    std::vector<AdOutcome> outcomes;
    ShortAdvertHarness h;
    Connectivity connectivity{h.web(), "https://talmesa.games/ping"};
    OverlayAdService ads{h.engine(), connectivity, h.settings()};
    OverlayReviewService review{h.engine(), connectivity};

    // The reply has to be queued before is_ready() sends the request. Offline queues nothing, so
    // the same request ends without a good answer. The two frames give the reply time to be
    // delivered.
    explicit Layers(bool online) {
        if (online) h.web().queue_reply(ok_reply());
        h.load_fixture([](Scene&) {});
        ads.is_ready();  // asks the page
        h.step(2);
    }
    void show() {
        ads.show("rewardedVideo", [this](AdOutcome o) { outcomes.push_back(o); });
    }
    // Presses the button directly, with no pointer involved. A failed ASSERT_NE returns from this
    // helper only, so the calling test carries on.
    void click(const char* name) {
        GameObject* b = h.scene().find(name);
        ASSERT_NE(b, nullptr) << name;
        b->get_component<Button>()->click();
    }
};

TEST(ServicesOverlay, AdvertReadyOnlyWhenTheConnectionAnswers) {
    Layers offline(false);
    EXPECT_FALSE(offline.ads.is_ready());
    offline.show();
    // The failure is reported from within show() itself: no frame is stepped in between.
    EXPECT_EQ(offline.outcomes, (std::vector<AdOutcome>{AdOutcome::failed}));
    Layers online(true);
    EXPECT_TRUE(online.ads.is_ready());
    EXPECT_EQ(online.h.web().requested().front(), "https://talmesa.games/ping");
}

TEST(ServicesOverlay, AdvertPlaysToItsEndOnce) {
    Layers l(true);
    l.show();
    EXPECT_FALSE(l.ads.is_ready()) << "one advert at a time";
    l.h.step_seconds(0.5);
    EXPECT_EQ(l.h.find("advert_skip"), nullptr) << "no skipping at first";
    // Now 2.9 s in, just short of the 3 s end; the next step takes it to 3.2 s.
    l.h.step_seconds(2.4);
    EXPECT_TRUE(l.outcomes.empty());
    l.h.step_seconds(0.3);
    EXPECT_EQ(l.outcomes, (std::vector<AdOutcome>{AdOutcome::finished}));
    // Runs well past the end to catch a second callback for the same advert.
    l.h.step_seconds(2.0);
    EXPECT_EQ(l.outcomes.size(), 1u);
    EXPECT_EQ(l.h.find("AdvertOverlay"), nullptr);
}

// The advert offers to skip, and ends, on the frames in which whole-nanosecond
// game time reaches 1 s and 3 s of it, whatever the frame's length. Adding
// float frame times, a 70 Hz display's frames (14 285 714 ns, a float a
// little longer) did both a frame early.
TEST(ServicesOverlay, AdvertOffersToSkipAndEndsOnTheFramesThatReachThoseTimes) {
    for (const Nanos frame : {Nanos{16'666'667}, Nanos{7'000'000}, Nanos{33'333'333}, Nanos{14'285'714}}) {
        SCOPED_TRACE("frames of " + std::to_string(frame) + " ns");
        Layers l(true);
        l.show();
        // Rounds up to the first whole frame that reaches the time. At 7 000 000 ns, 142 frames
        // make 0.994 s, so skipping takes 143. At 14 285 714 ns, 70 frames fall 20 ns short of 1
        // s, so it takes 71.
        const Nanos skippable = (1'000'000'000 + frame - 1) / frame;
        const Nanos ends = (3'000'000'000 + frame - 1) / frame;
        // The first frame it counts is the first its progress bar shows.
        Nanos counting_from = 0, skip_from = 0, ended_on = 0;
        // The five spare frames allow for a late start of the count, and the bound stops the loop
        // if the advert never ends; ended_on then stays 0 and the check below fails.
        for (Nanos f = 1; f <= ends + 5 && ended_on == 0; ++f) {
            l.h.engine().step_ns(frame);
            if (GameObject* fill = l.h.find("fill");
                counting_from == 0 && fill && fill->get_component<RectTransform>()->anchor_max.x > 0.0f)
                counting_from = f;
            if (skip_from == 0 && l.h.find("advert_skip")) skip_from = f;
            if (!l.outcomes.empty()) ended_on = f;
        }
        ASSERT_GT(counting_from, 0);
        // The frame in counting_from is itself the first one counted, hence the minus one:
        // counting from frame 2 with 143 frames needed gives frame 144.
        EXPECT_EQ(skip_from, counting_from + skippable - 1);
        EXPECT_EQ(ended_on, counting_from + ends - 1);
        EXPECT_EQ(l.outcomes, (std::vector<AdOutcome>{AdOutcome::finished}));
    }
}

TEST(ServicesOverlay, SkippingOrLeavingTheSceneEndsTheAdvertWithoutReward) {
    Layers l(true);
    l.show();
    l.h.step_seconds(1.2);
    l.click("advert_skip");
    l.h.step();
    EXPECT_EQ(l.outcomes, (std::vector<AdOutcome>{AdOutcome::skipped}));

    Layers gone(true);
    gone.show();
    gone.h.step();
    // Loading another scene while the advert is up must still answer the caller, here with failed
    // rather than skipped.
    gone.h.load_fixture([](Scene&) {});
    EXPECT_EQ(gone.outcomes, (std::vector<AdOutcome>{AdOutcome::failed}));
}

TEST(ServicesOverlay, ReviewNeedsAConnectionAndATicketGoodForOneReview) {
    Layers offline(false);
    Pending<ReviewResult> refused = offline.review.request_review();
    offline.h.step();
    EXPECT_FALSE(refused.value().ok);

    Layers l(true);
    Pending<ReviewResult> ticket = l.review.request_review();
    l.h.step();
    ASSERT_TRUE(ticket.value().ok);
    Pending<ReviewResult> shown = l.review.launch_review(ticket.value().ticket);
    l.h.step();
    // A launched review stays pending across frames until the dialog is answered.
    EXPECT_FALSE(shown.ready()) << "waits for the player";
    l.click("review_star_4");
    l.click("review_send");
    // Sending settles the result during the click, with no frame stepped after it.
    EXPECT_TRUE(shown.ready());
    EXPECT_TRUE(shown.value().ok);
    EXPECT_TRUE(l.h.log().contains("review: 4 stars"));
    Pending<ReviewResult> again = l.review.launch_review(ticket.value().ticket);
    l.h.step();
    EXPECT_FALSE(again.value().ok) << "a ticket is used up";
}

// Without a pointer: Esc or B skip an advert once skipping is offered, and
// the review dialog is answered with the keys or the pad alone.
TEST(ServicesOverlay, KeysAndThePadAnswerTheAdvertAndTheReview) {
    Layers advert(true);
    advert.show();
    advert.h.step_seconds(0.5);
    testing::press(advert.h, Key::escape);
    EXPECT_TRUE(advert.outcomes.empty()) << "not skippable yet";
    // At least 1.5 s in by now, past the 1 s mark, so the same key that did nothing before ends
    // the advert.
    advert.h.step_seconds(1.0);
    testing::press(advert.h, Key::escape);
    EXPECT_EQ(advert.outcomes, (std::vector<AdOutcome>{AdOutcome::skipped}));

    // Each case fills either keys or pad and leaves the other empty, so one device alone has to
    // answer the dialog.
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<PadButton> pad;
        const char* logged;  // nullptr: nothing sent
    };
    const Case cases[] = {
        {"an arrow lights send, Enter sends", {Key::down, Key::enter}, {}, "review: 5 stars"},
        {"up to a star, Enter picks it, down and Enter send", {Key::down, Key::up, Key::enter, Key::down, Key::enter},
         {}, "review: 4 stars"},
        {"Esc is not now", {Key::escape}, {}, nullptr},
        {"the D-pad and A send", {}, {PadButton::dpad_down, PadButton::a}, "review: 5 stars"},
        {"B is not now", {}, {PadButton::b}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, because a ticket works once and the "nothing sent" cases need a
        // log without earlier ratings.
        Layers l(true);
        Pending<ReviewResult> ticket = l.review.request_review();
        l.h.step();
        ASSERT_TRUE(ticket.value().ok);
        Pending<ReviewResult> shown = l.review.launch_review(ticket.value().ticket);
        l.h.step();
        // The stars are as big as their buttons, not squeezed to a label's size.
        UiDrawList list;
        // The list itself is not examined. Building it at a fixed screen size gives the star's
        // text the cached layout measured below.
        l.h.scene().system<UiSystem>().build_draw_list(list, {1920, 1080});
        const UiText* star = l.h.get("review_star_1").child("text")->get_component<UiText>();
        ASSERT_TRUE(star->has_layout());
        EXPECT_GE(star->cached_layout().layout.size_px, 80);
        EXPECT_EQ(l.h.get("ReviewDialog").child("panel")->get_component<UiImage>()->color.a, 1.0f)
            << "the rating terminal's panels show through the dialog";
        for (const Key k : c.keys) testing::press(l.h, k);
        for (const PadButton b : c.pad) testing::press(l.h, b);
        ASSERT_TRUE(shown.ready()) << "the dialog waits for a pointer";
        // Declining is also an ok result, so only the log tells a sent rating from "not now".
        EXPECT_TRUE(shown.value().ok);
        if (c.logged) {
            EXPECT_TRUE(l.h.log().contains(c.logged));
        } else {
            EXPECT_FALSE(l.h.log().contains("review:")) << "not now sends nothing";
        }
        // Either answer, sending or declining, has to take the dialog out of the scene.
        EXPECT_EQ(l.h.find("ReviewDialog"), nullptr);
    }
}

}  // namespace
}  // namespace talmesa
