// Sources, listeners and the audio system's state, on the silent output (as
// headless and on machines without a sound card): what plays, for how long,
// where, how loud, and what stops it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_scene.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

// Builds a clip of an exact length at 44100 frames per second, so 0.5 s gives 22050 frames.
// Rounding rather than truncating keeps a product that lands just under a whole number from losing
// a frame, which matters because the tests count to the exact frame on which a clip ends.
ClipPtr clip_of(double seconds, std::string name = "tone", int channels = 1) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * 44100));
    std::vector<float> s(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(0.06f * static_cast<float>(i));
    return AudioClip::from_float(std::move(name), 44100, channels, std::move(s));
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
int count_lines_with(const Log& log, const std::string& text) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// The engine's sound service, declared before the harness so it outlives the scene.
struct Audio {
    // The system keeps writing to the log after it is opened, so the log is declared first and is
    // therefore destroyed last.
    Log log;
    std::unique_ptr<AudioSystem> system;
    Audio() {
        // Echo goes off before the open, because opening already writes a line.
        log.set_echo(false);
        system = AudioSystem::open(log, AudioMode::headless);
    }
};

class AudioSourceTest : public ::testing::Test {
protected:
    // Runs before a test loads its scene, so the sources find this system and system() looks at
    // the same voices they play through.
    AudioSourceTest() { h.engine().provide<AudioSystem>(*audio.system); }

    // One object with a source, 2D unless told.
    AudioSource& make_source(AudioSourceSettings s, const char* name = "speaker") {
        // The builder has run by the time load_fixture returns, which is what makes the
        // dereference below valid. The settings pass through unchanged, so a test that needs a 2D
        // source sets spatial to false itself. The scene owns the source; the reference is good
        // for as long as that scene lives.
        AudioSource* out = nullptr;
        h.load_fixture([&](Scene& scene) { out = &scene.create_object(name).add_component<AudioSource>(s); });
        return *out;
    }
    AudioSystem& system() { return *audio.system; }

    Audio audio;
    Harness h;
};

TEST(AudioSystemOpen, HeadlessIsSilentAndSaysSoInOneLine) {
    Log log;
    log.set_echo(false);
    auto audio = AudioSystem::open(log, AudioMode::headless);
    EXPECT_TRUE(audio->silent());
    // Stops the test here if nothing was logged, since the next lines index the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    // A reverse search limited to position 0 can match just at the start, so this is a prefix
    // check.
    EXPECT_EQ(log.lines()[0].rfind("sound: ", 0), 0u);
    EXPECT_NE(log.lines()[0].find("silent"), std::string::npos);
}

// The last playing frame is the clip length over the pitch, in frames, less one: 0.5 s at pitch 2
// lasts 0.25 s, or 15 frames, so it still plays after 14 and has stopped after 15.
struct Timing {
    double clip_seconds;
    float pitch;
    int last_playing_frame;  // frames after play() at which it still plays
};

TEST_F(AudioSourceTest, PlaysForItsClipsLengthOverItsPitchThenStops) {
    // Frames are 1/60 s; the clip ends on the first frame at which its length has passed.
    const Timing cases[] = {{0.5, 1.0f, 29}, {0.5, 2.0f, 14}, {0.5, 0.5f, 59}, {0.1, 1.0f, 5}, {1.0, 1.0f, 59}};
    for (const Timing& t : cases) {
        SCOPED_TRACE("clip " + std::to_string(t.clip_seconds) + " s at pitch " + std::to_string(t.pitch));
        AudioSource& s = make_source({.clip = clip_of(t.clip_seconds), .pitch = t.pitch, .spatial = false});
        h.step();
        s.play();
        EXPECT_TRUE(s.is_playing());
        EXPECT_EQ(s.time(), 0.0);
        h.step(t.last_playing_frame);
        EXPECT_TRUE(s.is_playing());
        // The position is in clip seconds, not game seconds, so it moves at the rate of the pitch:
        // 14 frames at pitch 2 put it at 14 / 60 * 2, about 0.467 s.
        EXPECT_NEAR(s.time(), t.last_playing_frame * Harness::kFrame * t.pitch, 1e-6);
        h.step();
        EXPECT_FALSE(s.is_playing());
        // A clip that runs out also gives its voice back, without a call to stop.
        EXPECT_EQ(system().voice_count(), 0u);
    }
}

TEST_F(AudioSourceTest, ALoopingClipPlaysOnAndWrapsAround) {
    AudioSource& s = make_source({.clip = clip_of(0.5), .loop = true, .spatial = false});
    h.step();
    s.play();
    h.step(150);  // 2.5 s: five times round
    EXPECT_TRUE(s.is_playing());
    // The position is taken within the current pass; the total played, 2.5 s, would fail here.
    EXPECT_LT(s.time(), 0.5);
    // Turning the loop off lets it run to the end of the current pass.
    h.step(6);
    // 150 frames land right on a wrap, so the six extra ones move the position to about 0.1 s,
    // clear of the boundary. That leaves about 0.4 s, or 24 frames.
    const double left = 0.5 - s.time();
    s.set_loop(false);
    // Rounding down keeps this step short of the end of the pass. The two further frames below
    // then cross it, even when the division comes out a hair under 24.
    h.step(static_cast<int>(std::floor(left / Harness::kFrame)));
    EXPECT_TRUE(s.is_playing());
    h.step(2);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSourceTest, PausedTimeDoesNotCount) {
    AudioSource& s = make_source({.clip = clip_of(0.5), .spatial = false});
    h.step();
    s.play();
    h.step(10);
    s.pause();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(s.is_paused());
    // Two seconds of pause, four times the clip's length, so a clock that kept running would have
    // ended the sound long before.
    h.step(120);
    EXPECT_TRUE(s.is_paused());
    s.unpause();
    // 10 frames before the pause and 19 after make 29 of the clip's 30; the step after that ends
    // it.
    h.step(19);
    EXPECT_TRUE(s.is_playing());
    h.step();
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioSourceTest, PlayAgainRestartsAndANewClipStopsTheOldOne) {
    AudioSource& s = make_source({.clip = clip_of(0.5), .spatial = false});
    h.step();
    s.play();
    h.step(20);
    s.play();
    EXPECT_EQ(s.time(), 0.0);
    // 20 frames before the restart and 29 after it are more than the clip's 30, so it can still be
    // playing just because the second play began from zero.
    h.step(29);
    EXPECT_TRUE(s.is_playing());
    // Changing the clip stops the sound and starts nothing; the new clip waits for its own play.
    s.set_clip(clip_of(2.0, "other"));
    EXPECT_FALSE(s.is_playing());
    s.play();
    h.step(60);
    EXPECT_TRUE(s.is_playing());
    // One voice, not three: neither the restart nor the clip change left an old one running.
    EXPECT_EQ(system().voice_count(), 1u);
}

TEST_F(AudioSourceTest, HidingOrDisablingStopsAndShowingPlaysOnAwakeAgain) {
    AudioSource* awake_source = nullptr;
    AudioSource* plain = nullptr;
    h.load_fixture([&](Scene& scene) {
        awake_source = &scene.create_object("radio").add_component<AudioSource>(
            AudioSourceSettings{.clip = clip_of(1.0), .loop = true, .play_on_awake = true});
        plain = &scene.create_object("bell").add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(1.0)});
    });
    // Loading the scene is enough to start a play-on-awake source; no frame has been stepped yet.
    EXPECT_TRUE(awake_source->is_playing());
    EXPECT_FALSE(plain->is_playing());
    plain->play();
    h.step(10);
    EXPECT_EQ(system().voice_count(), 2u);

    awake_source->game_object().set_active(false);
    plain->game_object().set_active(false);
    EXPECT_FALSE(awake_source->is_playing());
    EXPECT_FALSE(plain->is_playing());
    // The voices go at the moment of hiding, without waiting for the next frame.
    EXPECT_EQ(system().voice_count(), 0u);
    plain->play();  // a hidden source plays nothing
    EXPECT_FALSE(plain->is_playing());

    h.step(10);
    awake_source->game_object().set_active(true);
    plain->game_object().set_active(true);
    EXPECT_TRUE(awake_source->is_playing());
    // Showing the object starts the clip over and does not pick up where it was hidden. The plain
    // source, which had been started by hand, stays stopped.
    EXPECT_EQ(awake_source->time(), 0.0);
    EXPECT_FALSE(plain->is_playing());

    // Switching the component off and on acts like hiding and showing its object.
    awake_source->set_enabled(false);
    EXPECT_FALSE(awake_source->is_playing());
    awake_source->set_enabled(true);
    EXPECT_TRUE(awake_source->is_playing());
}

TEST_F(AudioSourceTest, HidingAParentStopsItsChildsSound) {
    AudioSource* s = nullptr;
    GameObject* prop = nullptr;
    h.load_fixture([&](Scene& scene) {
        prop = &scene.create_object("bin");
        GameObject& child = scene.create_object("DestroySound1", prop);
        s = &child.add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(3.0), .min_distance = 5});
    });
    s->play();
    h.step(5);
    EXPECT_TRUE(s->is_playing());
    prop->set_active(false);
    // The child was never switched off itself; being under a hidden parent is enough. Five frames
    // into a 3 s clip, the voice cannot have run out by itself.
    EXPECT_EQ(system().voice_count(), 0u);
}

TEST_F(AudioSourceTest, DestroyingTheObjectEndsItsVoices) {
    AudioSource& s = make_source({.clip = clip_of(3.0), .loop = true, .play_on_awake = true});
    // A one-shot takes a voice of its own beside the looping clip, hence the count of two.
    s.play_one_shot(clip_of(2.0));
    h.step();
    EXPECT_EQ(system().voice_count(), 2u);
    s.game_object().destroy();
    // The count is read after a frame has run on the destroy. A looping clip never ends and the
    // one-shot has nearly 2 s left, so just the destruction can bring it to zero.
    h.step();
    EXPECT_EQ(system().voice_count(), 0u);
}

TEST_F(AudioSourceTest, APickupSoundCopiedInDuringAFramePlaysAtOnce) {
    // The way a coin leaves its ring behind: a template with a play-on-awake
    // source, copied into the scene from a behaviour.
    const ClipPtr ring = clip_of(0.6, "ring");
    AudioSource* copied = nullptr;
    // Copies the template in from its first update, in the middle of a frame, and hands the new
    // source to the test through a reference to the test's own pointer.
    class Dropper : public Component {
    public:
        Dropper(ClipPtr clip, AudioSource*& out) : clip_(std::move(clip)), out_(out) {}
        void update() override {
            // Updates come every frame; without this guard each would drop another copy and
            // overwrite the pointer.
            if (done_) return;
            done_ = true;
            Template t{"ring_sound", [this](GameObject& root) {
                           out_ = &root.add_component<AudioSource>(AudioSourceSettings{.clip = clip_, .play_on_awake = true});
                       }};
            scene().instantiate(t, {5, 0, 5});
            // Checked inside the same update: the copy is already playing when instantiate
            // returns, not from the next frame on.
            EXPECT_TRUE(out_->is_playing());
        }

    private:
        ClipPtr clip_;
        AudioSource*& out_;
        bool done_ = false;
    };
    h.load_fixture([&](Scene& scene) { scene.create_object("coin").add_component<Dropper>(ring, copied); });
    h.step();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->is_playing());
    EXPECT_EQ(system().params(copied->voice())->position, glm::vec3(5, 0, 5));
    // 0.6 s is 36 frames, counted from the frame in which the copy was made, so 35 more leave it
    // playing and the next one ends it.
    h.step(35);
    EXPECT_TRUE(copied->is_playing());
    h.step(1);
    EXPECT_FALSE(copied->is_playing());
}

TEST_F(AudioSourceTest, AClipGivenAfterAddingTheComponentStillPlaysOnAwake) {
    // Added at run time (so it wakes at once), its clip handed over afterwards.
    h.load_fixture([&](Scene&) {});
    GameObject& o = h.scene().create_object("late");
    AudioSource& s = o.add_component<AudioSource>(AudioSourceSettings{.play_on_awake = true});
    s.set_clip(clip_of(1.0));
    // Setting a clip does not start it by itself; the play still owed from waking happens in the
    // coming frame.
    EXPECT_FALSE(s.is_playing());
    h.step();
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(s.time(), 0.0);  // started at the end of that frame
    // Turning the flag on later is not a play: it applies from the next showing.
    AudioSource& quiet = o.add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(1.0)});
    quiet.set_play_on_awake(true);
    h.step();
    EXPECT_FALSE(quiet.is_playing());
    // Both sources sit on this object, so the toggle hides and shows the two together; the check
    // is on the second, whose flag now counts.
    o.set_active(false);
    o.set_active(true);
    EXPECT_TRUE(quiet.is_playing());
}

TEST_F(AudioSourceTest, OneShotsOverlapAndNeverLoop) {
    AudioSource& s = make_source({.clip = clip_of(1.0), .loop = true, .spatial = false});
    h.step();
    s.play();
    const ClipPtr click = clip_of(0.1, "click");
    // The source's own clip loops, but the click played through it runs once.
    s.play_one_shot(click, 0.5f);
    h.step(3);
    s.play_one_shot(click);
    EXPECT_EQ(s.one_shots_playing(), 2);
    EXPECT_EQ(system().voice_count(), 3u);
    // The click is 0.1 s, or 6 frames. The first has now had 7 and is over; the second has had 4
    // and still plays.
    h.step(4);  // the first has run its 0.1 s
    EXPECT_EQ(s.one_shots_playing(), 1);
    h.step(60);
    EXPECT_EQ(s.one_shots_playing(), 0);
    EXPECT_TRUE(s.is_playing());
    EXPECT_EQ(system().voice_count(), 1u);
    s.play_one_shot(click);
    s.stop();
    // Stopping the source ends its one-shots too, not just its main clip.
    EXPECT_EQ(system().voice_count(), 0u);
}

TEST_F(AudioSourceTest, SourcesFollowTheirObjectsAndTheListenerFollowsTheCamera) {
    AudioSource* s = nullptr;
    GameObject* car = nullptr;
    GameObject* camera = nullptr;
    h.load_fixture([&](Scene& scene) {
        // This listener is created first but hidden, so it must not be taken as the ear while the
        // city camera is showing.
        GameObject& hidden_camera = scene.create_object("menu_camera");
        hidden_camera.add_component<AudioListener>();
        hidden_camera.set_active(false);
        camera = &scene.create_object("city_camera");
        camera->add_component<AudioListener>();
        car = &scene.create_object("car");
        GameObject& engine = scene.create_object("engine", car);
        engine.transform().set_local_position({0, 0.5f, 1.5f});
        s = &engine.add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(1.0), .loop = true});
    });
    // Played while the car is still at its starting place, so the position read after the step
    // shows that a running voice is moved along with its object.
    s->play();
    car->transform().set_position({10, 0, 20});
    car->transform().set_euler_angles({0, 90, 0});
    camera->transform().set_position({0, 3, -5});
    camera->transform().set_euler_angles({0, 45, 0});
    h.step();
    const glm::vec3 heard = system().params(s->voice())->position;
    EXPECT_NEAR(heard.x, 11.5f, 1e-4f);  // the engine's +z is the world's +x once the car faces +x
    EXPECT_NEAR(heard.y, 0.5f, 1e-4f);
    EXPECT_NEAR(heard.z, 20.0f, 1e-4f);
    EXPECT_EQ(system().listener_position(), glm::vec3(0, 3, -5));
    // Forward is +z, so a yaw of 45 degrees turns it to about (0.707, 0, 0.707).
    const glm::vec3 ear_forward = system().listener_rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(ear_forward.x, std::sin(glm::radians(45.0f)), 1e-5f);
    EXPECT_NEAR(ear_forward.z, std::cos(glm::radians(45.0f)), 1e-5f);

    // The first listener shown is the ear.
    h.scene().find("city_camera")->set_active(false);
    GameObject* menu = nullptr;
    for (const auto& o : h.scene().objects())
        if (o->name() == "menu_camera") menu = o.get();
    menu->transform().set_position({7, 7, 7});
    menu->set_active(true);
    h.step();
    EXPECT_EQ(system().listener_position(), glm::vec3(7, 7, 7));
}

// The expected gain is the minimum distance over the distance, with the distance first held
// between minimum and maximum. With 1 and 50, 0.5 m counts as 1 m and gives 1, 10 m gives 0.1, and
// 100 m counts as 50 m and gives 0.02.
struct Fade {
    float distance, min_distance, max_distance, gain;
};

TEST_F(AudioSourceTest, ThreeDSourcesFadeWithDistanceAndTheMasterVolumeScalesAll) {
    const Fade cases[] = {
        {0.5f, 1, 50, 1.0f},  {1, 1, 50, 1.0f},     {2, 1, 50, 0.5f},    {10, 1, 50, 0.1f},
        {100, 1, 50, 0.02f},  {30, 5, 500, 5.0f / 30}, {1000, 5, 500, 0.01f},
    };
    for (const Fade& f : cases) {
        SCOPED_TRACE("distance " + std::to_string(f.distance));
        EXPECT_NEAR(distance_gain(f.distance, f.min_distance, f.max_distance), f.gain, 1e-6f);
        AudioSource* s = nullptr;
        AudioSource* flat = nullptr;
        h.load_fixture([&](Scene& scene) {
            GameObject& ear = scene.create_object("camera");
            ear.add_component<AudioListener>();
            // Ear and source share x = 3, so they are exactly the case's distance apart, while the
            // distance from the world's origin is a different number.
            ear.transform().set_position({3, 0, 0});
            GameObject& o = scene.create_object("far");
            o.transform().set_position({3, 0, f.distance});
            AudioSourceSettings settings{.clip = clip_of(1.0), .volume = 0.8f, .min_distance = f.min_distance,
                                         .max_distance = f.max_distance};
            s = &o.add_component<AudioSource>(settings);
            // The second source reuses the same settings on the same object, so the two differ in
            // nothing but being 3D or 2D.
            settings.spatial = false;
            flat = &o.add_component<AudioSource>(settings);
        });
        system().set_master_volume(0.5f);
        s->play();
        flat->play();
        h.step();
        // Volume, master volume and distance multiply: at 2 m with a minimum of 1, 0.8 * 0.5 * 0.5
        // is 0.2, against 0.4 for the flat one.
        EXPECT_NEAR(s->audible_gain(), 0.8f * 0.5f * f.gain, 1e-6f);
        EXPECT_NEAR(flat->audible_gain(), 0.8f * 0.5f, 1e-6f);  // 2D: the same at any distance
    }
}

TEST_F(AudioSourceTest, SettingsAreKeptInRange) {
    system().set_master_volume(1.5f);
    EXPECT_EQ(system().master_volume(), 1.0f);
    system().set_master_volume(-0.2f);
    EXPECT_EQ(system().master_volume(), 0.0f);
    // NaN compares false with everything and would slip through a plain clamp; here it becomes
    // full volume.
    system().set_master_volume(std::nanf(""));
    EXPECT_EQ(system().master_volume(), 1.0f);

    // Each value is out of range in its own way: the volume comes down to 1, the negative pitch
    // goes up to the minimum, and a maximum distance below the minimum is raised to it, from 2 to
    // 10.
    AudioSource& s = make_source({.clip = clip_of(1.0), .volume = 3.0f, .pitch = -2.0f, .min_distance = 10,
                                  .max_distance = 2});
    s.play();
    const VoiceParams& p = *system().params(s.voice());
    EXPECT_EQ(p.volume, 1.0f);
    EXPECT_EQ(p.pitch, AudioSystem::kMinPitch);
    EXPECT_EQ(p.min_distance, 10.0f);
    EXPECT_EQ(p.max_distance, 10.0f);
    // The setters reach the voice that is already playing, with no frame in between.
    s.set_volume(0.25f);
    s.set_pitch(1.5f);
    EXPECT_EQ(system().params(s.voice())->volume, 0.25f);
    EXPECT_EQ(system().params(s.voice())->pitch, 1.5f);
}

TEST(AudioSceneWithoutService, RunsOnASilentSystemOfItsOwnAndSaysSoOnce) {
    Harness h;
    AudioSource* a = nullptr;
    AudioSource* b = nullptr;
    h.engine().withdraw<AudioSystem>();  // the harness gives one; this test is about having none
    // Drops what was logged while setting up, so the counts below cover this scene alone.
    h.log().clear();
    h.load_fixture([&](Scene& scene) {
        a = &scene.create_object("a").add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(0.5)});
        b = &scene.create_object("b").add_component<AudioSource>(AudioSourceSettings{.clip = clip_of(0.5)});
    });
    a->play();
    b->play();
    h.step(29);
    EXPECT_TRUE(a->is_playing());
    h.step();
    EXPECT_FALSE(b->is_playing());
    // Two sources without a service still make one line between them.
    EXPECT_EQ(count_lines_with(h.log(), "sound:"), 1);
    EXPECT_EQ(count_lines_with(h.log(), "no audio service"), 1);
}

// An output that writes down what it is told, to check what the system asks of a device.
class RecordingOutput final : public AudioOutput {
public:
    // A reference to the test's own list, since the output itself is moved into the system. The
    // list has to outlive the output.
    std::vector<std::string>& calls;
    bool connected = true;
    explicit RecordingOutput(std::vector<std::string>& c) : calls(c) {}
    bool silent() const override { return false; }
    std::string name() const override { return "recorder"; }
    void start(std::uint32_t slot, const ClipPtr& clip, const VoiceParams&, double) override {
        calls.push_back("start " + std::to_string(slot) + " " + clip->name());
    }
    void update(std::uint32_t slot, const VoiceParams& p) override {
        calls.push_back("update " + std::to_string(slot) + " volume " + std::to_string(p.volume));
    }
    void pause(std::uint32_t slot) override { calls.push_back("pause " + std::to_string(slot)); }
    void resume(std::uint32_t slot) override { calls.push_back("resume " + std::to_string(slot)); }
    void stop(std::uint32_t slot) override { calls.push_back("stop " + std::to_string(slot)); }
    // A fixed value that game time would not give: at time 0 the clock says 0, so 0.125 can have
    // come from the device alone.
    std::optional<double> played_seconds(std::uint32_t) const override { return 0.125; }
    // Left out of the record, so listener updates cannot upset the exact comparison of calls.
    void set_listener(glm::vec3, glm::vec3, glm::vec3) override {}
    void set_master_gain(float g) override { calls.push_back("master " + std::to_string(g)); }
    // The answer tells the system whether the device is still there; the test flips the flag to
    // lose it.
    bool tick() override { return connected; }
};

TEST(AudioSystemOutput, TheDeviceIsToldToStartStopAndFollowAndLosingItLeavesTheGameSilent) {
    Log log;
    log.set_echo(false);
    std::vector<std::string> calls;
    auto out = std::make_unique<RecordingOutput>(calls);
    // The system takes ownership below, so this plain pointer is the test's one way to reach the
    // output. It is used before the loss and not after.
    RecordingOutput* device = out.get();
    AudioSystem audio(log, std::move(out));
    // Forgets what the constructor told the device, so the list begins with the first play.
    calls.clear();

    // No engine runs here; the test passes game time by hand, in nanoseconds.
    const Nanos second = 1'000'000'000;
    const VoiceId a = audio.play(clip_of(0.5, "a"), {}, 0);
    const VoiceId b = audio.play(clip_of(5.0, "b"), {}, 0);
    audio.update(b, VoiceParams{.volume = 0.5f});
    audio.set_master_volume(0.25f);
    EXPECT_EQ(audio.output_position(b, 0), 0.125);  // what the device says, not game time
    audio.begin_frame(second / 2);                  // a has run out
    EXPECT_FALSE(audio.is_playing(a, second / 2));
    // Pausing and resuming at the same instant costs the voice no time, which is why it still ends
    // at exactly 5 s further down.
    audio.pause(b, second);
    audio.resume(b, second);
    // The order counts as well as the content. Slots are handed out from 0, and the volumes carry
    // six decimals because std::to_string prints them so.
    EXPECT_EQ(calls, (std::vector<std::string>{"start 0 a", "start 1 b", "update 1 volume 0.500000", "master 0.250000",
                                               "stop 0", "pause 1", "resume 1"}));

    calls.clear();
    device->connected = false;
    audio.begin_frame(2 * second);
    // The voice still running is stopped on the old device; slot 0 was stopped earlier and is not
    // stopped again.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop 1"}));
    EXPECT_TRUE(audio.silent());
    EXPECT_EQ(count_lines_with(log, "sound: audio device lost, running silent"), 1);
    // The game goes on in state: b still has its 5 s.
    EXPECT_TRUE(audio.is_playing(b, 4 * second));
    // Start at 0 plus 5 s: at exactly its full length a voice already counts as finished.
    EXPECT_FALSE(audio.is_playing(b, 5 * second));
}

TEST(AudioSystemVoices, StaleIdsReadAsStoppedEvenWhenTheirSlotIsReused) {
    Log log;
    log.set_echo(false);
    AudioSystem audio(log, std::make_unique<SilentOutput>());
    const VoiceId first = audio.play(clip_of(0.1), {}, 0);
    audio.stop(first);
    const VoiceId second = audio.play(clip_of(1.0), {}, 0);
    // The slot is the same, yet the checks below tell the two ids apart, so a slot number alone
    // does not identify a voice.
    EXPECT_EQ(first.slot, second.slot);
    EXPECT_FALSE(audio.is_playing(first, 0));
    EXPECT_TRUE(audio.is_playing(second, 0));
    audio.stop(first);  // must not touch the new voice
    EXPECT_TRUE(audio.is_playing(second, 0));
    // With no clip, or a clip without samples, nothing starts and the id that comes back tests
    // false.
    EXPECT_FALSE(audio.play(nullptr, {}, 0));
    EXPECT_FALSE(audio.play(AudioClip::from_float("empty", 44100, 1, {}), {}, 0));
}

}  // namespace
}  // namespace talmesa
