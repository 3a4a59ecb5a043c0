#pragma once
// Timed input from a text file, played into Input by the run's time (game
// time, except that it goes on while the game is paused, so a script can
// resume what it paused): how the end-to-end runs drive the game, with or
// without a window. Knows no SDL.
//
// One action a line, `AT_SECONDS ACTION ARGS`; `#` starts a comment line. `tap`,
// `type`, `screenshot` and `log` take the rest of the line (names, text and paths
// may hold spaces); the other actions may end in a `# comment`.
//   0.5  key_down w            1.0 key_up w          2 key space 0.25 (held)
//   3    tap Play_button       (a UI object by name: down at its centre, up next frame)
//   3.5  tap_at 640 360        4 drag 100 500 400 500 0.5
//   5    axis left_x 0.5       5 pad_button a down
//   6    type Привет, мир      (the rest of the line, as typed text)
//   7    screenshot shot.png   7 log reached the garage      8 quit
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/clock.hpp"
#include "engine/input/input.hpp"

namespace talmesa {

class Log;

std::optional<PadButton> pad_button_from_name(std::string_view name);
std::optional<PadAxis> pad_axis_from_name(std::string_view name);

struct ScriptAction {
    enum class Kind : std::uint8_t { key_down, key_up, key_hold, tap, tap_at, drag, axis, pad_button, type, screenshot, log, quit };
    Nanos at = 0;            // the run's time
    Kind kind = Kind::log;
    int line = 0;            // in the script file, for messages
    Key key = Key::unknown;  // key_down, key_up, key_hold
    Nanos duration = 0;      // key_hold, drag
    glm::vec2 from{0.0f};    // tap_at, drag
    glm::vec2 to{0.0f};      // drag
    PadAxis axis = PadAxis::left_x;
    PadButton button = PadButton::a;
    bool down = false;       // pad_button
    float value = 0.0f;      // axis
    std::string text;        // tap (object name), type, screenshot (file), log
};

struct Script {
    std::string file;  // where it came from, for messages
    std::vector<ScriptAction> actions;  // in time order (lines with equal times keep file order)
};

struct ScriptParse {
    Script script;
    std::string error;  // "FILE:LINE: what is wrong"; empty when the script is good
    bool ok() const { return error.empty(); }
};

// `file` only names the source in messages.
ScriptParse parse_script(std::string_view text, std::string_view file);
ScriptParse load_script(const std::filesystem::path& path);

class ScriptPlayer {
public:
    // Where a UI object of that name is on screen now (its centre, window pixels).
    using TapPointFinder = std::function<std::optional<glm::vec2>(std::string_view name)>;
    // Script fingers get ids from here up, clear of real touches and the mouse.
    static constexpr int kFirstPointerId = 1 << 30;

    explicit ScriptPlayer(Script script);

    // Once a frame, before the behaviours run, with the run's time (Clock::run_time_ns):
    // ends what earlier frames started and is due, then starts every action
    // whose time has come. What begins in a frame lasts at least that frame.
    void feed(Nanos now, Input& input, Log& log, const TapPointFinder& find_tap_point = {});

    // Screenshots asked for by the actions fed last; taking them clears them.
    std::vector<std::filesystem::path> take_screenshot_requests();
    bool quit_requested() const { return quit_requested_; }
    // Every action played and nothing still held.
    bool finished() const { return next_ == script_.actions.size() && ongoing_.empty(); }
    const Script& script() const { return script_; }

private:
    struct Ongoing {
        enum class Kind : std::uint8_t { key_release, pointer_release, drag } kind;
        Nanos start = 0;
        Nanos end = 0;
        Key key = Key::unknown;
        int pointer = 0;
        glm::vec2 from{0.0f};
        glm::vec2 to{0.0f};
    };

    void start(const ScriptAction& action, Nanos now, Input& input, Log& log, const TapPointFinder& find_tap_point);
    void advance_ongoing(Nanos now, Input& input);
    std::string where(const ScriptAction& action) const;

    Script script_;
    std::size_t next_ = 0;
    std::vector<Ongoing> ongoing_;
    std::vector<std::filesystem::path> screenshots_;
    int next_pointer_ = kFirstPointerId;
    bool quit_requested_ = false;
};

}  // namespace talmesa
