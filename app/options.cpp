#include "app/options.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace talmesa {

namespace {
template <class T>
bool parse_number(std::string_view text, T& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
}  // namespace

std::string usage_text() {
    return "usage: talmesa [options]\n"
           "  --headless          run without a window, GL or sound\n"
           "  --frames N          stop after N frames\n"
           "  --dt S              frame time of a headless run in seconds (default 1/60)\n"
           "  --seed N            seed of the random source\n"
           "  --data-dir DIR      keep saves and the log in DIR\n"
           "  --scene N           start at scene N (0 logo, 1 menu, 2 city)\n"
           "  --help              this text\n";
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
    ParsedOptions result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !parse_number(v, n) || n < 0) return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v) || !parse_number(v, d) || !std::isfinite(d) || d <= 0 || d > 1)
                return fail("--dt needs a frame time in seconds, above 0 and at most 1");
            o.dt = d;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v) || !parse_number(v, s)) return fail("--seed needs a whole number, 0 or more");
            o.seed = s;
            o.seed_given = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.data_dir = v;
        } else if (a == "--scene") {
            int n = 0;
            if (!value(v) || !parse_number(v, n) || n < 0) return fail("--scene needs a scene number");
            o.scene = n;
        } else {
            return fail("unknown option " + a);
        }
    }
    return result;
}

}  // namespace talmesa
