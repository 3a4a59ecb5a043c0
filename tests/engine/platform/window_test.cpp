// The window, screenshots and the drawn frame. Tests in PlatformGL* need a
// display (CI runs them under xvfb-run) and skip without one.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/frame_drawer.hpp"
#include "engine/platform/platform_hooks.hpp"
#include "engine/platform/screenshot.hpp"
#include "engine/platform/sdl_events.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/ui_builders.hpp"
#include "tests/engine/platform/temp_dir.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

// Tells whether X11 or Wayland names a display. It reads the environment and does not try to
// connect, so a display that is named but dead makes the tests fail, not skip.
bool have_display() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as not set.
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the helper and the test would go on.
#define SKIP_WITHOUT_DISPLAY() \
    if (!have_display()) GTEST_SKIP() << "no display (run under xvfb-run)"

TEST(PlatformWindow, NoDisplayIsToldInWordsAPlayerCanActOn) {
    const std::string problem = display_problem(nullptr, nullptr, nullptr);
    EXPECT_EQ(problem, "no display found (DISPLAY is not set); run with --headless, or under xvfb-run");
    // Empty strings are treated like missing ones, down to the same message.
    EXPECT_EQ(display_problem("", "", ""), problem);
    // An empty answer means there is no problem; either kind of display is enough alone.
    EXPECT_EQ(display_problem(":0", nullptr, nullptr), "");
    EXPECT_EQ(display_problem(nullptr, "wayland-0", nullptr), "");
    EXPECT_EQ(display_problem(nullptr, nullptr, "offscreen"), "") << "a chosen video driver needs no display";
}

TEST(PlatformScreenshot, WritesAPngThatReadsBack) {
    const testing::TempDir dir;
    Image image;
    image.width = 3;
    image.height = 2;
    // Four bytes a pixel, so 3 x 2 x 4 = 24. All six pixels differ, so swapped rows or channels
    // would show, and the last has alpha 128 to prove that alpha is kept.
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,  // top row: red, green, blue
                  10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128};
    Log log;
    log.set_echo(false);
    const auto file = dir / "sub/shot.png";  // a folder that does not exist yet
    ASSERT_TRUE(write_png(file, image, log));
    EXPECT_TRUE(log.contains("shot.png (3x2)"));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so 24 bytes can be
    // compared.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 24), image.rgba) << "top row first, alpha kept";
    stbi_image_free(pixels);
}

TEST(PlatformScreenshot, AnEmptyOrShortImageIsRefusedAndLogged) {
    const testing::TempDir dir;
    Log log;
    log.set_echo(false);
    Image empty;
    EXPECT_FALSE(write_png(dir / "a.png", empty, log));
    Image short_rows;
    short_rows.width = 4;
    short_rows.height = 4;
    // A 4x4 image needs 64 bytes; writing from 10 would read past the end of the buffer.
    short_rows.rgba.resize(10);
    EXPECT_FALSE(write_png(dir / "b.png", short_rows, log));
    // The refusal leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
    EXPECT_TRUE(log.contains("not written"));
}

TEST(PlatformGLWindow, OpensAnEsContextOfTheAskedSize) {
    SKIP_WITHOUT_DISPLAY();
    Log log;
    log.set_echo(false);
    WindowSettings settings;
    settings.size = {320, 200};
    // The result carries either a window or the reason there is none, so the reason is printed
    // when the check fails.
    Window::Opened opened = Window::open(settings, log);
    ASSERT_TRUE(opened.window) << opened.error;
    const Window& w = *opened.window;
    EXPECT_TRUE(w.gl_es()) << w.gl_version();
    EXPECT_NE(w.gl_version().find("OpenGL ES"), std::string::npos) << w.gl_version();
    EXPECT_EQ(w.window_size(), glm::ivec2(320, 200));
    // The drawable can be larger than the window on a high-DPI screen, so no exact size is
    // expected.
    EXPECT_GT(w.drawable_size().x, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(w.sdl_window()), "Talmesa");
    EXPECT_TRUE(SDL_GetWindowFlags(w.sdl_window()) & SDL_WINDOW_RESIZABLE);
}

TEST(PlatformGLFrame, HooksDrawAndSaveTheAskedFrame) {
    SKIP_WITHOUT_DISPLAY();
    const testing::TempDir dir;
    testing::Harness h;
    WindowSettings settings;
    settings.size = {160, 90};
    Window::Opened opened = Window::open(settings, h.log());
    ASSERT_TRUE(opened.window) << opened.error;
    FrameDrawer drawer;
    ASSERT_TRUE(drawer.init(h.log()));
    SdlEventPump events(h.log());
    // The pump needs the window to measure it, which the screen size check further down relies on.
    events.set_window(opened.window.get());
    PlatformHooks hooks(PlatformParts{opened.window.get(), &events, nullptr, &drawer});
    // Asked for before any frame has run, to be saved when frame 3 is drawn.
    hooks.screenshot_at_frame(dir / "frame3.png", 3);
    h.engine().set_frame_hooks(&hooks);
    // A red square in the middle of the UI: the drawn frame must carry the UI's draw list.
    h.load_fixture([](Scene& s) {
        GameObject& canvas = make_canvas(s, "Canvas");
        make_image(s, "Square", canvas, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    });

    // Two frames are drawn without the file appearing, so the save waits for its frame.
    h.step(2);
    EXPECT_FALSE(std::filesystem::exists(dir / "frame3.png"));
    EXPECT_TRUE(hooks.first_frame_ms().has_value());
    EXPECT_TRUE(h.log().contains("first frame after"));
    // The pump measured the real window: Input's screen is its drawable.
    EXPECT_EQ(h.engine().input().screen_size(), opened.window->drawable_size());
    h.step();
    EXPECT_EQ(hooks.screenshots_written(), 1);
    int w = 0, hh = 0, n = 0;
    unsigned char* pixels = stbi_load((dir / "frame3.png").c_str(), &w, &hh, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // The picture is as large as the drawable, which need not be 160x90.
    EXPECT_EQ(glm::ivec2(w, hh), opened.window->drawable_size());
    auto pixel = [&](int x, int y) {
        // Rows follow each other from the top, four bytes a pixel: with w = 160, pixel (2, 1)
        // starts at byte (160 + 2) * 4 = 648.
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    EXPECT_EQ(pixel(w / 2, hh / 2), glm::ivec3(255, 0, 0)) << "the UI square in the middle";
    // A frame cleared to red would pass the middle check alone; the corner rules that out.
    EXPECT_NE(pixel(2, 2), glm::ivec3(255, 0, 0)) << "and only there";
    stbi_image_free(pixels);
    h.step();
    EXPECT_EQ(hooks.screenshots_written(), 1) << "once, at its frame";
    // The hooks are declared after the harness and so are destroyed before it; the engine must let
    // go of them first.
    h.engine().set_frame_hooks(nullptr);
    // The scene goes before the GL context does.
    h.load_fixture([](Scene&) {});
}

}  // namespace
}  // namespace talmesa
