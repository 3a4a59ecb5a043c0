// What really comes out of OpenAL: each case runs in a child process whose
// OpenAL Soft writes its mix to a WAV file (the "wave" driver), which the
// test then measures.
//
// How the wave driver behaves, and what the test does about it:
// - OpenAL reads its configuration (ALSOFT_CONF, ALSOFT_DRIVERS) once per
//   process, at the first call, and a device that failed to open cannot be
//   retried. So every case is its own process: this test binary started
//   again (posix_spawn, no shell) with the case named in the environment; a
//   test environment catches it before any test runs.
// - The driver mixes on its own thread in real time and writes a
//   WAVE_FORMAT_EXTENSIBLE header whose sizes stay placeholders until the
//   device closes; the file is only read after the child has exited, and the
//   child closes its device before it does.
// - The mix starts with silence before the source plays, and a busy machine
//   can hold the mixer back: the child keeps playing until the source's own
//   offset, as OpenAL reports it, shows that enough of it was mixed. Levels
//   are compared by peak, which does not depend on where the tone starts.
// - The output format and panning are pinned in the config (stereo float at
//   44.1 kHz, no HRTF) so the numbers do not depend on the machine's defaults.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/wav.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/engine/audio/audio_test_support.hpp"

extern char** environ;

namespace talmesa {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kJobVariable = "TALMESA_AUDIO_CHILD_JOB";
constexpr double kToneHz = 440.0;
constexpr float kToneAmplitude = 0.5f;
// How much of the tone the device must have mixed before the child stops.
constexpr double kMixSeconds = 0.3;

// ---------------------------------------------------------------- the child

ClipPtr tone() {
    const std::size_t frames = 4 * 44100;
    std::vector<float> s(frames);
    for (std::size_t i = 0; i < frames; ++i)
        s[i] = kToneAmplitude * static_cast<float>(std::sin(2.0 * M_PI * kToneHz * static_cast<double>(i) / 44100.0));
    return AudioClip::from_float("tone", 44100, 1, std::move(s));
}

struct Job {
    AudioMode mode = AudioMode::device;
    bool play = true;
    bool spatial = false;
    float master = 1.0f;
    glm::vec3 source{0.0f};
    float listener_yaw = 0.0f;
};

const std::map<std::string, Job>& jobs() {
    static const std::map<std::string, Job> all = {
        {"tone", {}},
        {"tone_half_master", {.master = 0.5f}},
        {"quiet", {.play = false}},
        {"near", {.spatial = true, .source = {0, 0, 2}}},
        {"far", {.spatial = true, .source = {0, 0, 20}}},
        // Facing +x, the listener's right hand points along -z.
        {"right", {.spatial = true, .source = {0, 0, -5}, .listener_yaw = 90.0f}},
        {"headless", {.mode = AudioMode::headless}},
        {"no_device", {}},
    };
    return all;
}

// Exit codes the parent reads.
enum ChildCode { kOk = 0, kUnknownJob = 20, kNoDevice = 21, kTimedOut = 22, kWrongState = 23 };

int run_job(const std::string& name) {
    auto it = jobs().find(name);
    if (it == jobs().end()) return kUnknownJob;
    const Job& job = it->second;
    Log log;  // echoes to stderr, which the parent keeps
    MemoryPrefStore prefs(log);
    auto audio = AudioSystem::open(log, job.mode);
    const bool want_device = job.mode == AudioMode::device && name != "no_device";
    if (want_device && audio->silent()) return kNoDevice;
    int code = kOk;
    {
        Engine engine(prefs, log);
        engine.provide<AudioSystem>(*audio);
        AudioSource* source = nullptr;
        engine.load_scene([&](Scene& scene) {
            GameObject& ear = scene.create_object("camera");
            ear.add_component<AudioListener>();
            ear.transform().set_euler_angles({0, job.listener_yaw, 0});
            GameObject& speaker = scene.create_object("speaker");
            speaker.transform().set_position(job.source);
            source = &speaker.add_component<AudioSource>(
                AudioSourceSettings{.clip = tone(), .spatial = job.spatial, .min_distance = 1, .max_distance = 50});
        });
        audio->set_master_volume(job.master);
        engine.step(1.0 / 60.0);  // listener and source in place before anything is heard
        if (job.play) source->play();
        if (name == "no_device" && !(audio->silent() && source->is_playing())) code = kWrongState;

        const auto begin = std::chrono::steady_clock::now();
        auto next = begin;
        for (;;) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
            engine.step(1.0 / 60.0);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            const bool mixed = !want_device || !job.play ? wall >= kMixSeconds : source->output_time() >= kMixSeconds;
            if (mixed) break;
            if (wall > 8.0) {
                code = kTimedOut;
                break;
            }
        }
        if (job.play && !source->is_playing()) code = kWrongState;  // the 4 s clip is still going, device or not
    }
    audio.reset();  // closes the device: the wave file gets its sizes
    return code;
}

class ChildJobs : public ::testing::Environment {
public:
    void SetUp() override {
        if (const char* job = std::getenv(kJobVariable)) std::_Exit(run_job(job));
    }
};

[[maybe_unused]] ::testing::Environment* const child_jobs = ::testing::AddGlobalTestEnvironment(new ChildJobs);

// --------------------------------------------------------------- the parent

struct Child {
    std::string job;
    fs::path wav, log;
    pid_t pid = -1;
    int status = -1;
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int count_lines_with(const std::string& text, const std::string& what) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) ++n;
    return n;
}

Child spawn(const std::string& job, const fs::path& dir) {
    Child c{job, dir / (job + ".wav"), dir / (job + ".log")};
    const fs::path conf = dir / (job + ".conf");
    std::ofstream(conf) << "drivers = wave\n"
                        << "channels = stereo\n"
                        << "sample-type = float32\n"
                        << "frequency = 44100\n"
                        << "hrtf = false\n"
                        << "[wave]\n"
                        << "file = " << c.wav.string() << "\n";

    // The child's environment: ours, less anything that would steer OpenAL
    // or gtest (a shard setting could leave it nothing to run), plus the case.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("ALSOFT_", 0) == 0 || v.rfind("GTEST_", 0) == 0 || v.rfind(kJobVariable, 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("ALSOFT_CONF=" + conf.string());
    env.push_back(std::string(kJobVariable) + "=" + job);
    if (job == "no_device") env.push_back("ALSOFT_DRIVERS=none");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);

    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return c;
    exe[n] = '\0';
    std::string arg0 = exe;
    // Any filter that matches a test gets the environment set up; this one would
    // match only this suite, should the job ever fail to be caught.
    std::string filter = "--gtest_filter=AudioWaveOutput.*";
    char* argv[] = {arg0.data(), filter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, c.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&c.pid, exe, &actions, nullptr, argv, envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return c;
}

// Waits for every child; one that hangs is killed.
void wait_all(std::vector<Child>& children) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (Child& c : children) {
        if (c.pid <= 0) continue;
        for (;;) {
            const pid_t r = ::waitpid(c.pid, &c.status, WNOHANG);
            if (r == c.pid) break;
            if (r < 0) {
                c.status = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(c.pid, SIGKILL);
                ::waitpid(c.pid, &c.status, 0);
                c.status = -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
}

struct Levels {
    float left = 0, right = 0;
    double hz = 0;
};

class AudioWaveOutput : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        delete children_;
        delete dir_;
        children_ = nullptr;
        dir_ = nullptr;
    }

    // Runs the cases not run yet (side by side: each takes a good fraction
    // of a second of real time) and keeps them for the suite's other tests.
    static void run(std::initializer_list<std::string> names) {
        if (!dir_) dir_ = new audio_test::TempDir;
        if (!children_) children_ = new std::map<std::string, Child>;
        std::vector<Child> started;
        for (const std::string& name : names)
            if (!children_->count(name)) started.push_back(spawn(name, dir_->path()));
        wait_all(started);
        for (Child& c : started) (*children_)[c.job] = c;
    }

    static const Child& child(const std::string& job) {
        run({job});
        return children_->at(job);
    }

    // The child's exit, with its log on failure.
    static ::testing::AssertionResult exited_well(const Child& c) {
        if (c.pid > 0 && WIFEXITED(c.status) && WEXITSTATUS(c.status) == kOk) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << c.job << ": status " << c.status << " (exit "
                                             << (WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1) << "), log:\n"
                                             << read_text(c.log);
    }

    // Peaks per ear, and the pitch of the loudest stretch.
    static Levels levels(const std::string& job) {
        const Child& c = child(job);
        EXPECT_TRUE(exited_well(c));
        const WavResult r = load_wav(c.wav);
        EXPECT_TRUE(r) << r.error;  // a placeholder size left behind would read as truncated
        if (!r) return {};
        EXPECT_EQ(r.clip->channels(), 2);
        EXPECT_EQ(r.clip->sample_rate(), 44100);
        // Most of the stretch the child waited for is in the file: the writer
        // runs a little behind the mixer, more so on a loaded machine.
        EXPECT_GE(r.clip->length(), kMixSeconds * 0.5);
        Levels l;
        l.left = audio_test::peak(*r.clip, 0);
        l.right = audio_test::peak(*r.clip, 1);
        const int loud = l.right > l.left ? 1 : 0;
        l.hz = audio_test::zero_crossing_hz(*r.clip, loud, audio_test::loudest_window(*r.clip, loud, 4410));
        return l;
    }

    static audio_test::TempDir* dir_;
    static std::map<std::string, Child>* children_;
};

audio_test::TempDir* AudioWaveOutput::dir_ = nullptr;
std::map<std::string, Child>* AudioWaveOutput::children_ = nullptr;

TEST_F(AudioWaveOutput, APlayingClipReachesTheOutputAndNothingElseDoes) {
    run({"tone", "quiet"});
    const Levels tone = levels("tone");
    // A 2D source is in the middle: the same in both ears, and clearly there.
    EXPECT_GT(tone.left, 0.1f);
    EXPECT_NEAR(tone.left, tone.right, 0.01f * tone.left);
    EXPECT_LE(tone.left, kToneAmplitude * 1.01f);
    EXPECT_NEAR(tone.hz, kToneHz, kToneHz * 0.02);  // it is our tone, not noise

    const Levels quiet = levels("quiet");
    EXPECT_LT(quiet.left, 1e-6f);
    EXPECT_LT(quiet.right, 1e-6f);
}

TEST_F(AudioWaveOutput, HalfTheMasterVolumeHalvesTheAmplitude) {
    run({"tone", "tone_half_master"});
    const Levels full = levels("tone");
    const Levels half = levels("tone_half_master");
    ASSERT_GT(full.left, 0.0f);
    EXPECT_NEAR(half.left / full.left, 0.5, 0.05);
    EXPECT_NEAR(half.right / full.right, 0.5, 0.05);
}

TEST_F(AudioWaveOutput, AFarSourceIsQuieterThanANearOneByTheDistanceLaw) {
    run({"near", "far"});
    const Levels near = levels("near");
    const Levels far = levels("far");
    ASSERT_GT(near.left, 0.0f);
    EXPECT_LT(far.left, near.left);
    // Inverse distance from 1 m: 1/2 at 2 m, 1/20 at 20 m, so a tenth.
    EXPECT_NEAR(far.left / near.left, distance_gain(20, 1, 50) / distance_gain(2, 1, 50), 0.02);
    EXPECT_NEAR(near.left, near.right, 0.02f * near.left);  // straight ahead
    EXPECT_NEAR(near.hz, kToneHz, kToneHz * 0.02);
}

TEST_F(AudioWaveOutput, ASourceOnTheListenersRightIsLouderInTheRightEar) {
    const Levels right = levels("right");
    EXPECT_GT(right.right, 0.01f);
    EXPECT_GT(right.right, 2.0f * right.left) << "left " << right.left << ", right " << right.right;
}

TEST_F(AudioWaveOutput, HeadlessNeverOpensTheDevice) {
    const Child& c = child("headless");
    EXPECT_TRUE(exited_well(c));
    EXPECT_FALSE(fs::exists(c.wav)) << "OpenAL was opened and wrote " << c.wav;
    const std::string log = read_text(c.log);
    EXPECT_EQ(count_lines_with(log, "sound:"), 1) << log;
    EXPECT_EQ(count_lines_with(log, "sound: headless run, running silent"), 1) << log;
}

TEST_F(AudioWaveOutput, WithoutADeviceTheGameRunsSilentAfterOneLogLine) {
    const Child& c = child("no_device");
    // The child checked that its source played on by game time, silent.
    EXPECT_TRUE(exited_well(c));
    EXPECT_FALSE(fs::exists(c.wav));
    const std::string log = read_text(c.log);
    EXPECT_EQ(count_lines_with(log, "sound:"), 1) << log;
    EXPECT_EQ(count_lines_with(log, "sound: no audio device, running silent"), 1) << log;
}

}  // namespace
}  // namespace talmesa
