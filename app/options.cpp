/*
 * Reads the command line in one pass from left to right, filling an Options as it goes and
 * stopping at the first bad argument with a message in place of a result to run with. Rules that
 * involve two options wait until the pass is over, so the order they were typed in doesn't matter.
 * The number and size readers write to locals first, and an option is set only once its value has
 * passed. Afterwards fixed_frame_time derives the frame timing from the finished options.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace talmesa {

namespace {
// The whole text must be the number: from_chars stops at the first character it can't use, so
// "12a" leaves ptr short of end and fails. Leading spaces and a plus sign fail too, and so does a
// value too big for T.
template <class T>
bool parse_number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

constexpr int kMaxSide = 16384;

// "1280x720"
bool parse_size(std::string_view text, glm::ivec2& out) {
    // For "1280x720" the split is at 4, giving "1280" and "720". In "1280x720x2" the second piece
    // is "720x2", which parse_number refuses.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    if (!parse_number(text.substr(0, x), w) || !parse_number(text.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    out = {w, h};
    return true;
}
}  // namespace

std::string usage_text() {
    return "usage: talmesa [options]\n"
           "  --headless          run without a window, GL or sound\n"
           "  --frames N          stop after N frames\n"
           "  --dt S              advance game time by S seconds a frame (default 1/60); a window\n"
           "                      then draws every frame as fast as it can instead of keeping time\n"
           "  --real-time         with a window and --script, measure frame times from the clock\n"
           "  --seed N            seed of the random source\n"
           "  --data-dir DIR      keep saves and the log in DIR\n"
           "  --scene N           start at scene N (0 logo, 1 menu, 2 city)\n"
           "  --size WxH          window size (default 1280x720); the screen size when headless\n"
           "  --script FILE       play the timed input actions in FILE\n"
           "  --view X,Y,Z,H,P    look from a camera placed there (heading H, pitch P degrees)\n"
           "  --bench             print frame times (and draw calls with a window) at the end\n"
           "  --screenshot FILE   save frame N of --frames N as a PNG (the first frame without\n"
           "                      --frames); needs a window\n"
           "  --version           print the version and quit\n"
           "  --help              this text\n";
}

std::string version_text() { return std::string("talmesa ") + TALMESA_VERSION + "\n"; }

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions result;
    Options& o = result.options;
    // Gives back the options read so far along with the message, so callers must look at error
    // before using them.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop doesn't read it again as an option. The value is
        // taken as it stands, even with a leading dash, which lets --view start with a negative
        // number.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames") {
            long n = 0;
            // value must run first, since it fills v; the || keeps that order. Zero is accepted
            // and differs from leaving the option out, which sets no limit.
            if (!value(v) || !parse_number(v, n) || n < 0) return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        } else if (a == "--dt") {
            double d = 0;
            // from_chars also reads "nan" and "inf". A NaN is neither <= 0 nor > 1, so only
            // isfinite stops it.
            if (!value(v) || !parse_number(v, d) || !std::isfinite(d) || d <= 0 || d > 1)
                return fail("--dt needs a frame time in seconds, above 0 and at most 1");
            o.dt = d;
            o.dt_given = true;
        } else if (a == "--real-time") {
            o.real_time = true;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            // With an unsigned type from_chars takes no minus sign, so "-1" is refused rather than
            // wrapping round.
            if (!value(v) || !parse_number(v, s)) return fail("--seed needs a whole number, 0 or more");
            o.seed = s;
            o.seed_given = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.data_dir = v;
        } else if (a == "--scene") {
            int n = 0;
            // Only the sign is checked here; run_game asks the engine whether the scene exists.
            if (!value(v) || !parse_number(v, n) || n < 0) return fail("--scene needs a scene number");
            o.scene = n;
        } else if (a == "--size") {
            glm::ivec2 size{0};
            if (!value(v) || !parse_size(v, size))
                return fail("--size needs a window size as WIDTHxHEIGHT, each 1 to " + std::to_string(kMaxSide) + ", e.g. 1280x720");
            o.size = size;
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.script = v;
        } else if (a == "--view") {
            std::array<float, 5> view{};
            if (!value(v)) return fail("--view needs X,Y,Z,HEADING,PITCH");
            std::size_t at = 0;
            for (int i = 0; i < 5; ++i) {
                // The first four numbers end at a comma and the fifth takes all that is left. A
                // sixth number therefore fails: in "1,2,3,4,5,6" the last piece is "5,6".
                const std::size_t comma = i < 4 ? v.find(',', at) : v.size();
                if (comma == std::string::npos || !parse_number(std::string_view(v).substr(at, comma - at), view[static_cast<std::size_t>(i)]) ||
                    !std::isfinite(view[static_cast<std::size_t>(i)]))
                    return fail("--view needs X,Y,Z,HEADING,PITCH");
                at = comma + 1;
            }
            if (at <= v.size()) return fail("--view needs X,Y,Z,HEADING,PITCH");
            o.view = view;
        } else if (a == "--bench") {
            o.bench = true;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (o.screenshot && o.headless) return fail("--screenshot needs a window; a --headless run draws nothing");
    if (o.real_time && o.headless) return fail("--real-time needs a window; a --headless run always steps --dt");
    if (o.real_time && o.dt_given) return fail("--real-time measures frames; it does not go with --dt");
    // Screenshots are taken at frame N of --frames, and with 0 no frame would ever be drawn.
    if (o.screenshot && o.frames && *o.frames == 0) return fail("--screenshot needs --frames 1 or more");
    return result;
}

std::optional<double> fixed_frame_time(const Options& options) {
    // A script alone fixes the frame time at dt, 1/60 by default; adding --real-time brings back
    // measuring.
    if (options.headless || options.dt_given || (options.script && !options.real_time)) return options.dt;
    return std::nullopt;
}

}  // namespace talmesa
