/*
 * Turns a text of timed actions into input fed frame by frame. parse_script cuts it into lines,
 * parse_line checks each into a ScriptAction, and the result is sorted by time or, on the first
 * bad line, replaced by an error naming file and line. ScriptPlayer walks the sorted list with
 * next_: each feed first moves on what earlier frames began (held keys, taps and drags in
 * ongoing_), then starts what has come due. Screenshots and quitting are only noted here, for the
 * caller to collect after feeding.
 */
#include "engine/platform/script_player.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"

namespace talmesa {

namespace {

// The position is the enumerator's value, so the order must match PadButton: "x" at index 2 is
// read back as static_cast<PadButton>(2).
constexpr std::array<std::string_view, static_cast<int>(PadButton::count)> kPadButtonNames{
    "a", "b", "x", "y", "back", "start", "left_shoulder", "right_shoulder",
    "dpad_up", "dpad_down", "dpad_left", "dpad_right", "left_stick", "right_stick"};
constexpr std::array<std::string_view, static_cast<int>(PadAxis::count)> kPadAxisNames{
    "left_x", "left_y", "right_x", "right_y", "left_trigger", "right_trigger"};

// Spelled out instead of std::isspace, which depends on the locale and is undefined for a negative
// char, as UTF-8 bytes can be.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first whitespace-separated word; `rest` keeps what follows,
// without the separating whitespace.
std::string_view next_word(std::string_view& rest) {
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    // Stays 0 only when nothing is left, so an empty word means the end of the line.
    std::size_t n = 0;
    while (n < rest.size() && !is_space(rest[n])) ++n;
    const std::string_view word = rest.substr(0, n);
    rest.remove_prefix(n);
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    return word;
}

bool parse_double(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole word must be a number: "1.5s" stops at the s and fails, and "inf" parses but is
    // not finite. out may have been written even when this returns false.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The words of an action with fixed arguments; a trailing `# comment` is dropped.
std::vector<std::string_view> words_of(std::string_view rest) {
    std::vector<std::string_view> out;
    while (!rest.empty()) {
        const std::string_view w = next_word(rest);
        // A # counts only at the start of a word: "quit # done" gives no words, "a#b" stays one.
        if (w.empty() || w.front() == '#') break;
        out.push_back(w);
    }
    return out;
}

std::string join_names(const auto& names) {
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// Parses one non-empty, non-comment line; returns an error message or "".
std::string parse_line(std::string_view line, ScriptAction& a) {
    std::string_view rest = line;
    const std::string_view time_word = next_word(rest);
    double at = 0;
    if (!parse_double(time_word, at) || at < 0)
        return "the time '" + std::string(time_word) + "' is not a number of seconds, 0 or more";
    a.at = to_nanos(at);
    const std::string_view action = next_word(rest);
    if (action.empty()) return "an action is missing after the time";

    using K = ScriptAction::Kind;
    // Actions that take the rest of the line.
    // (The line comes trimmed, so text never ends in invisible spaces.)
    auto rest_of_line = [&](K kind, std::string_view what) -> std::string {
        a.kind = kind;
        // Nothing is cut at a #, unlike in words_of: "log hit #3" keeps "hit #3".
        if (rest.empty()) return std::string(action) + " needs " + std::string(what);
        a.text = std::string(rest);
        return "";
    };
    if (action == "tap") return rest_of_line(K::tap, "the name of a UI object");
    if (action == "type") return rest_of_line(K::type, "the text to type");
    if (action == "screenshot") return rest_of_line(K::screenshot, "a file name");
    if (action == "log") return rest_of_line(K::log, "a text");

    const std::vector<std::string_view> w = words_of(rest);
    auto count = [&](std::size_t n, std::string_view usage) -> std::string {
        if (w.size() == n) return "";
        if (w.size() < n) return std::string(action) + " needs " + std::string(usage);
        // w[n] is the first word too many: "quit now" asks for 0 words and names 'now'.
        return "unexpected '" + std::string(w[n]) + "' after " + std::string(action) + " " + std::string(usage);
    };
    auto key = [&](std::string_view name) -> std::string {
        a.key = key_from_name(name);
        if (a.key == Key::unknown) return "unknown key '" + std::string(name) + "'";
        return "";
    };
    auto number = [&](std::string_view text, std::string_view what, double& out) -> std::string {
        if (!parse_double(text, out)) return std::string(what) + " '" + std::string(text) + "' is not a number";
        return "";
    };
    auto seconds = [&](std::string_view text) -> std::string {
        double s = 0;
        if (!parse_double(text, s) || s < 0) return "the duration '" + std::string(text) + "' is not a number of seconds, 0 or more";
        a.duration = to_nanos(s);
        return "";
    };
    // Holds the first message that is not empty. In each branch count has to come before the rest,
    // since w is then indexed without a further check.
    std::string e;
    if (action == "key_down" || action == "key_up") {
        a.kind = action == "key_down" ? K::key_down : K::key_up;
        if (!(e = count(1, "KEY")).empty()) return e;
        return key(w[0]);
    }
    if (action == "key") {
        a.kind = K::key_hold;
        if (!(e = count(2, "KEY SECONDS")).empty()) return e;
        if (!(e = key(w[0])).empty()) return e;
        return seconds(w[1]);
    }
    if (action == "tap_at") {
        a.kind = K::tap_at;
        if (!(e = count(2, "X Y")).empty()) return e;
        double x = 0, y = 0;
        if (!(e = number(w[0], "x", x)).empty() || !(e = number(w[1], "y", y)).empty()) return e;
        a.from = {static_cast<float>(x), static_cast<float>(y)};
        return "";
    }
    if (action == "drag") {
        a.kind = K::drag;
        if (!(e = count(5, "X1 Y1 X2 Y2 SECONDS")).empty()) return e;
        std::array<double, 4> v{};
        constexpr std::array<std::string_view, 4> names{"x1", "y1", "x2", "y2"};
        for (int i = 0; i < 4; ++i)
            if (!(e = number(w[i], names[i], v[i])).empty()) return e;
        a.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
        a.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
        return seconds(w[4]);
    }
    if (action == "axis") {
        a.kind = K::axis;
        if (!(e = count(2, "PADAXIS VALUE")).empty()) return e;
        const auto axis = pad_axis_from_name(w[0]);
        if (!axis) return "unknown gamepad axis '" + std::string(w[0]) + "' (known: " + join_names(kPadAxisNames) + ")";
        a.axis = *axis;
        double v = 0;
        if (!(e = number(w[1], "the axis value", v)).empty()) return e;
        const bool trigger = a.axis == PadAxis::left_trigger || a.axis == PadAxis::right_trigger;
        // So -0.5 is accepted for left_x but refused for left_trigger.
        if (trigger ? (v < 0 || v > 1) : (v < -1 || v > 1))
            return "the value of " + std::string(w[0]) + " must be within " + (trigger ? "0..1" : "-1..1");
        a.value = static_cast<float>(v);
        return "";
    }
    if (action == "pad_button") {
        a.kind = K::pad_button;
        if (!(e = count(2, "NAME down|up")).empty()) return e;
        const auto button = pad_button_from_name(w[0]);
        if (!button) return "unknown gamepad button '" + std::string(w[0]) + "' (known: " + join_names(kPadButtonNames) + ")";
        a.button = *button;
        if (w[1] != "down" && w[1] != "up") return "pad_button wants down or up, not '" + std::string(w[1]) + "'";
        a.down = w[1] == "down";
        return "";
    }
    if (action == "quit") {
        a.kind = K::quit;
        return count(0, "");
    }
    return "unknown action '" + std::string(action) +
           "' (known: key_down, key_up, key, tap, tap_at, drag, axis, pad_button, type, screenshot, log, quit)";
}

}  // namespace

std::optional<PadButton> pad_button_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPadButtonNames.size(); ++i)
        if (kPadButtonNames[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::optional<PadAxis> pad_axis_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPadAxisNames.size(); ++i)
        if (kPadAxisNames[i] == name) return static_cast<PadAxis>(i);
    return std::nullopt;
}

ScriptParse parse_script(std::string_view text, std::string_view file) {
    ScriptParse result;
    result.script.file = std::string(file);
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // Without a final newline eol is npos: substr then took the whole remainder, and emptying
        // text ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view content = trim(line);
        if (content.empty() || content.front() == '#') continue;
        ScriptAction action;
        action.line = line_number;
        // One bad line voids the script: the actions parsed so far are dropped, so no half script
        // is left to play.
        if (std::string e = parse_line(content, action); !e.empty()) {
            result.error = std::string(file) + ":" + std::to_string(line_number) + ": " + e;
            result.script.actions.clear();
            return result;
        }
        result.script.actions.push_back(std::move(action));
    }
    // feed stops at the first action that is not due, so the list has to be in time order. The
    // stable sort keeps actions of equal time in file order, such as a key_down and a key_up both
    // at 2.
    std::stable_sort(result.script.actions.begin(), result.script.actions.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.at < y.at; });
    return result;
}

ScriptParse load_script(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScriptParse result;
        result.script.file = path.string();
        result.error = path.string() + ": the script cannot be read";
        return result;
    }
    std::ostringstream text;
    // An empty file sets text's failbit, but text.str() is then simply empty and parses to a
    // script without actions.
    text << in.rdbuf();
    return parse_script(text.str(), path.string());
}

ScriptPlayer::ScriptPlayer(Script script) : script_(std::move(script)) {}

std::string ScriptPlayer::where(const ScriptAction& action) const {
    return "script " + script_.file + ":" + std::to_string(action.line);
}

void ScriptPlayer::feed(Nanos now, Input& input, Log& log, const TapPointFinder& find_tap_point) {
    // Comes before the starts below, so a tap pressed in this call is released in the next one and
    // the press lasts until then.
    advance_ongoing(now, input);
    // A slow frame catches up: with actions at 1.00, 1.01 and 1.50 s, a frame at 1.02 s starts the
    // first two in order.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now) {
        start(script_.actions[next_], now, input, log, find_tap_point);
        ++next_;
    }
}

void ScriptPlayer::advance_ongoing(Nanos now, Input& input) {
    // Everything here began in an earlier frame (this frame's starts come after).
    for (Ongoing& o : ongoing_) {
        switch (o.kind) {
            case Ongoing::Kind::key_release:
                if (now >= o.end) input.set_key(o.key, false);
                break;
            case Ongoing::Kind::pointer_release:
                // No test of the time: a tap is released on the first feed after its press.
                input.pointer_up(o.pointer, o.from);
                break;
            case Ongoing::Kind::drag: {
                const double length = static_cast<double>(o.end - o.start);
                // A drag from x 100 to 300 that starts at 2.0 s and lasts 0.5 s is halfway at 2.25
                // s: f = 0.5, x = 200. A zero duration gives 1, avoiding the division.
                const float f = length <= 0 ? 1.0f : static_cast<float>(std::clamp(static_cast<double>(now - o.start) / length, 0.0, 1.0));
                const glm::vec2 at = o.from + (o.to - o.from) * f;
                if (now >= o.end) {
                    input.pointer_up(o.pointer, o.to);
                } else {
                    input.pointer_move(o.pointer, at);
                }
                break;
            }
        }
    }
    // The condition must match the releases above: an entry dropped too early leaves its key or
    // pointer down, one kept too long releases it again. Erasing waits until after the loop, whose
    // iterators it would invalidate.
    std::erase_if(ongoing_, [&](const Ongoing& o) { return o.kind == Ongoing::Kind::pointer_release || now >= o.end; });
}

void ScriptPlayer::start(const ScriptAction& a, Nanos now, Input& input, Log& log, const TapPointFinder& find_tap_point) {
    using K = ScriptAction::Kind;
    auto tap = [&](glm::vec2 at) {
        // A fresh id for each press keeps overlapping taps and drags apart.
        const int id = next_pointer_++;
        input.pointer_down(id, at);
        ongoing_.push_back(Ongoing{Ongoing::Kind::pointer_release, now, now, Key::unknown, id, at, at});
    };
    switch (a.kind) {
        case K::key_down: input.set_key(a.key, true); break;
        case K::key_up: input.set_key(a.key, false); break;
        case K::key_hold:
            input.set_key(a.key, true);
            // The end counts from the scripted time, not from this frame: a key at 1.0 s for 0.5
            // s, started at 1.02 s, is still due for release at 1.5 s. If the frame is already
            // past the end, the key goes down now and up on the next feed.
            ongoing_.push_back(Ongoing{Ongoing::Kind::key_release, a.at, a.at + a.duration, a.key, 0, {}, {}});
            break;
        case K::tap: {
            // The name is looked up when the tap is due, not when the script is parsed, so the
            // object may appear during the run. An empty finder counts as a miss, and a miss is
            // logged without stopping playback.
            const std::optional<glm::vec2> at = find_tap_point ? find_tap_point(a.text) : std::nullopt;
            if (!at) {
                log.line(where(a) + ": tap " + a.text + ": no shown UI object of that name; nothing tapped");
                break;
            }
            tap(*at);
            break;
        }
        case K::tap_at: tap(a.from); break;
        case K::drag: {
            const int id = next_pointer_++;
            input.pointer_down(id, a.from);
            ongoing_.push_back(Ongoing{Ongoing::Kind::drag, a.at, a.at + a.duration, Key::unknown, id, a.from, a.to});
            break;
        }
        case K::axis:
            // Pad input from a script implies a connected gamepad; no action disconnects it again.
            input.set_gamepad_connected(true);
            input.set_pad_axis(a.axis, a.value);
            break;
        case K::pad_button:
            input.set_gamepad_connected(true);
            input.set_pad_button(a.button, a.down);
            break;
        case K::type: input.add_text(a.text); break;
        // Only queued: PlatformHooks takes the requests in end_frame and reads the picture after
        // drawing.
        case K::screenshot: screenshots_.emplace_back(a.text); break;
        case K::log: log.line(where(a) + ": " + a.text); break;
        case K::quit:
            // Only a flag: other actions due in this feed still run after it.
            quit_requested_ = true;
            log.line(where(a) + ": quit");
            break;
    }
}

std::vector<std::filesystem::path> ScriptPlayer::take_screenshot_requests() {
    std::vector<std::filesystem::path> out;
    // The swap empties the queue, so each request is handed out once.
    out.swap(screenshots_);
    return out;
}

}  // namespace talmesa
