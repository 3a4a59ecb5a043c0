// The notice that progress is not saved: up at the first failed save in the
// city, in the player's language, and gone at the first save that lands.
#include <gtest/gtest.h>

#include <string>

#include "content/scenes/save_notice.hpp"
#include "content/scenes/scenes.hpp"
#include "engine/ui/ui_text.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

struct NoticeCase {
    const char* name;
    float language;
    SaveProblem problem;
    std::string expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages,
// where it would otherwise dump the struct's bytes.
void PrintTo(const NoticeCase& c, std::ostream* out) { *out << c.name; }

class CitySaveNotice : public ::testing::TestWithParam<NoticeCase> {};

// Switches failing writes on and off under a running city and watches the notice follow. Each wait
// of 2.5 s is long enough to take in one periodic save, the event that raises or clears it.
TEST_P(CitySaveNotice, ComesUpWhenASaveFailsAndGoesWhenOneLands) {
    const NoticeCase& c = GetParam();
    Harness h;
    // Set before the scene loads, so the city starts up in the case's language.
    h.prefs().set_float("language", c.language);
    h.load_scene(scene_numbers::city);
    h.step_seconds(3.0);
    EXPECT_EQ(h.find("save_notice"), nullptr) << "no notice while saves land";

    h.prefs().set_fail_writes(true, c.problem);
    h.step_seconds(2.5);  // the counters' periodic save fails
    GameObject* notice = h.find("save_notice");
    ASSERT_NE(notice, nullptr);
    const UiText* text = notice->child("text")->get_component<UiText>();
    EXPECT_EQ(text->text, c.expected);
    // Up while saves keep failing, and not rewritten for every one.
    h.step_seconds(5.0);
    EXPECT_NE(h.find("save_notice"), nullptr);

    h.prefs().set_fail_writes(false);
    h.step_seconds(2.5);
    EXPECT_EQ(h.find("save_notice"), nullptr) << "a save landed again";
}

// The first case spells its text out, which ties the catalogue to real wording; the others take
// theirs from the catalogue and so test that the right entry is chosen. The lookups run while the
// program starts, before any test.
const NoticeCase kCases[] = {
    {"DiskFullInEnglish", 0.0f, SaveProblem::disk_full, "Progress can't be saved: the disk is full"},
    {"DiskFullInRussian", 1.0f, SaveProblem::disk_full,
     std::string(Harness::game_texts().text_in("ru", "world.save_notice.disk_full"))},
    {"RefusedInEnglish", 0.0f, SaveProblem::not_saved,
     std::string(Harness::game_texts().text_in("en", "world.save_notice.not_saved"))},
};

INSTANTIATE_TEST_SUITE_P(Saves, CitySaveNotice, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST(CitySaveNoticeTexts, EveryProblemHasItsOwnTextInBothLanguages) {
    const TextCatalogue& texts = Harness::game_texts();
    for (const SaveProblem p : {SaveProblem::disk_full, SaveProblem::not_saved}) {
        const std::string_view id = SaveNotice::text_id(p);
        for (const char* language : {"en", "ru"}) {
            EXPECT_TRUE(texts.find_in(language, id).has_value()) << id << " in " << language;
        }
    }
    // A Russian entry that merely repeated the English would pass the check that it exists, so the
    // two are compared as well.
    EXPECT_NE(texts.text_in("ru", "world.save_notice.disk_full"), texts.text_in("en", "world.save_notice.disk_full"));
    // With no problem there is nothing to say, and the id is empty.
    EXPECT_TRUE(SaveNotice::text_id(SaveProblem::none).empty());
}

}  // namespace
}  // namespace talmesa
