// Laying out a garage-sized label once its glyphs are cached: what every text
// widget pays when its text or box changes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/text_layout.hpp"
#include "engine/text/utf8.hpp"

namespace talmesa {
namespace {

// 40 code points, Latin and Cyrillic mixed.
const std::string label = "Турбо GT 2000: мой новый гараж, 500 ₽ ok";

void BM_TextLayoutCachedLabel(benchmark::State& state) {
    auto loaded = Font::load(std::string(Font::default_regular_path));
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    Font& font = *loaded.font;
    TextStyle style;
    style.size_px = 36;
    style.box_width = static_cast<float>(state.range(0));
    style.box_height = 200.0f;
    style.h_align = HAlign::center;
    style.v_align = VAlign::middle;
    layout_text(font, label, style);  // fill the glyph cache and atlas
    const std::uint64_t version = font.atlas().version();
    std::size_t quads = 0;
    for (auto _ : state) {
        const TextLayout layout = layout_text(font, label, style);
        quads = layout.quads.size();
        benchmark::DoNotOptimize(layout.quads.data());
    }
    if (font.atlas().version() != version) state.SkipWithError("glyphs were not cached");
    state.counters["code_points"] = static_cast<double>(utf8::code_point_count(label));
    state.counters["quads"] = static_cast<double>(quads);
}
// 0: one line; 300: wrapped into three lines.
BENCHMARK(BM_TextLayoutCachedLabel)->Arg(0)->Arg(300);

void BM_TextMeasureBestFit(benchmark::State& state) {
    auto loaded = Font::load(std::string(Font::default_regular_path));
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    Font& font = *loaded.font;
    TextStyle style;
    style.size_px = 48;
    style.box_width = 300.0f;
    style.box_height = 90.0f;
    style.best_fit = true;
    measure(font, label, style);  // every size the search tries is now cached
    for (auto _ : state) benchmark::DoNotOptimize(measure(font, label, style));
}
BENCHMARK(BM_TextMeasureBestFit);

}  // namespace
}  // namespace talmesa
