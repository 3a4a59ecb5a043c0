// Figures by distance from the main camera: posed in full near it, every few
// frames farther off, and far away a standing stand-in body instead of the
// parts; the player's figure always in full. A pose is written in one pass,
// and the parts' world places are right straight after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "content/people/figure.hpp"
#include "content/people/figure_meshes.hpp"
#include "content/people/pedestrian.hpp"
#include "content/people/player_character.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

bool parts_drawn(const Figure& f) {
    for (std::size_t i = 0; i < kFigurePartCount; ++i) {
        const auto part = static_cast<FigurePart>(i);
        if (part == FigurePart::phone || part == FigurePart::cup || part == FigurePart::torso) continue;
        if (!f.part(part)->get_component<MeshRenderer>()->enabled()) return false;
    }
    return true;
}

// How far apart two points of the walk cycle are, either way round.
float phase_gap(float a, float b) {
    // Phases run from 0 to 1 and wrap. For 0.95 and 0.05 the plain difference is 0.9, but the way
    // round through 1 is 0.1, and the smaller one counts.
    const float d = std::abs(a - b);
    return std::min(d, 1.0f - d);
}

const MeshRenderer* stand_in(const Figure& f) { return f.game_object().get_component<MeshRenderer>(); }

// Copies the rotations out by value in part order, so a list taken earlier stays as it was while
// the figure moves on, and two lists can be compared exactly.
std::vector<glm::quat> local_rotations(const Figure& f) {
    std::vector<glm::quat> out;
    for (std::size_t i = 0; i < kFigurePartCount; ++i)
        out.push_back(f.part(static_cast<FigurePart>(i))->transform().local_rotation());
    return out;
}

// Walkers in a line along +z from a camera at the origin, each walking on
// the spot at `speed` (their roots stay put so the distance does too).
struct FigureDetail : ::testing::Test {
    Harness h;
    // Stays null when build() is called without a camera.
    GameObject* eye = nullptr;
    // In the order of the distances given to build(). The scene in the harness owns the figures,
    // so these pointers are good only as long as it is.
    std::vector<Figure*> figures;

    void build(const std::vector<float>& distances, bool with_camera = true) {
        h.load_fixture([&](Scene& s) {
            if (with_camera) {
                eye = &s.create_object("eye");
                eye->add_component<Camera>();
            }
            for (float d : distances) {
                GameObject& root = build_figure(s, player_look(Gender::woman));
                // The camera is left at the origin, so z alone is the distance from it.
                root.transform().set_position({0.0f, 0.0f, d});
                figures.push_back(root.get_component<Figure>());
            }
        });
        for (Figure* f : figures) {
            f->animator()->set_bool("grounded", true);
            f->animator()->set_float("speed", 1.5f);
        }
    }
};

TEST_F(FigureDetail, FarFiguresShowAStandInAndAreNotPosedUntilTheyComeBack) {
    build({6.0f, 150.0f});
    // Lets the distance bands take effect before anything is checked.
    h.step(2);
    Figure& near = *figures[0];
    Figure& far = *figures[1];
    EXPECT_TRUE(parts_drawn(near));
    EXPECT_EQ(stand_in(near), nullptr) << "near figures never make a stand-in";
    ASSERT_NE(stand_in(far), nullptr);
    EXPECT_TRUE(stand_in(far)->enabled());
    EXPECT_FALSE(parts_drawn(far));
    // The figure is still all there for whoever looks for its parts; its
    // torso, stood upright, is drawn with the stand-in (the game watches it
    // to know whether the figure is seen).
    EXPECT_NE(far.game_object().find_descendant("head"), nullptr);
    EXPECT_TRUE(far.part(FigurePart::head)->active());
    EXPECT_TRUE(far.part(FigurePart::torso)->get_component<MeshRenderer>()->enabled());
    const Transform& torso = far.part(FigurePart::torso)->transform();
    EXPECT_NEAR(glm::dot(torso.up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
    EXPECT_NEAR(torso.position().y, far.proportions().hip_height() + far.proportions().waist_above_hip, 1e-3f);

    // Taken while one figure is far and the other near. Over the next 20 frames the far one must
    // not change by a single bit, while the near one must have moved on.
    const std::vector<glm::quat> frozen = local_rotations(far);
    const std::vector<glm::quat> moving = local_rotations(near);
    h.step(20);
    EXPECT_EQ(local_rotations(far), frozen);
    EXPECT_NE(local_rotations(near), moving);

    // Walking up to the camera: posed on the frame it comes near, parts back.
    far.game_object().transform().set_position({0.0f, 0.0f, 8.0f});
    // A single step has to be enough: the band, the pose and the swap of renderers all change on
    // the same frame, or an old pose would show close up.
    h.step(1);
    EXPECT_EQ(far.animator()->detail_band(), DetailBand::near);
    EXPECT_NE(local_rotations(far), frozen);
    EXPECT_TRUE(parts_drawn(far));
    EXPECT_FALSE(stand_in(far)->enabled());
}

TEST_F(FigureDetail, NearFiguresArePosedExactlyAsWithoutDetailLevels) {
    // Runs the same figure in two separate scenes, one with a camera 4 units away and one with no
    // camera at all, and steps them in turn so that both see the same frames.
    build({4.0f});
    Harness plain;
    Figure* reference = nullptr;
    plain.load_fixture([&](Scene& s) { reference = build_figure(s, player_look(Gender::woman)).get_component<Figure>(); });
    reference->animator()->set_bool("grounded", true);
    reference->animator()->set_float("speed", 1.5f);
    for (int i = 0; i < 90; ++i) {
        // The wave starts in both scenes before the same step, part way through the walk, so
        // blending in one pose over another is compared as well.
        if (i == 40) {
            figures[0]->animator()->set_bool("wave", true);
            reference->animator()->set_bool("wave", true);
        }
        h.step();
        plain.step();
    }
    // Compared exactly, without a tolerance. The values are local to each joint, so it does not
    // matter that the two roots stand at different places.
    EXPECT_EQ(local_rotations(*figures[0]), local_rotations(*reference));
    EXPECT_EQ(figures[0]->part(FigurePart::pelvis)->transform().local_position(),
              reference->part(FigurePart::pelvis)->transform().local_position());
}

TEST_F(FigureDetail, MiddleFiguresKeepTimeWithNearOnes) {
    // One near figure to keep time by, and three at the same middle distance, so any difference
    // among those three cannot come from how far off they are.
    build({5.0f, 35.0f, 35.0f, 35.0f});
    std::vector<int> changes(4, 0);
    std::vector<std::vector<glm::quat>> last;
    // Taken before the first step, so a change on the very first frame is counted too. That is how
    // the near figure can reach 60 out of 60.
    for (Figure* f : figures) last.push_back(local_rotations(*f));
    for (int i = 0; i < 60; ++i) {
        h.step();
        for (std::size_t k = 0; k < figures.size(); ++k) {
            std::vector<glm::quat> now = local_rotations(*figures[k]);
            // One turned joint is enough to count the frame as posed. The list is moved into last
            // only after this comparison has read it.
            if (now != last[k]) ++changes[k];
            last[k] = std::move(now);
        }
    }
    EXPECT_EQ(changes[0], 60);
    // Read from the settings instead of written here, so the test follows a change of the
    // interval. At 1 the middle figures would be posed every frame like the near one, and the
    // checks below would mean nothing.
    const int interval = h.scene().system<DetailLevels>().settings.middle_interval;
    ASSERT_GT(interval, 1);
    for (std::size_t k = 1; k < figures.size(); ++k) {
        EXPECT_EQ(figures[k]->animator()->detail_band(), DetailBand::middle);
        // With an interval of 3, for example, 60 frames give 20 poses. The one either way covers
        // where in the interval the first pose falls.
        EXPECT_NEAR(changes[k], 60 / interval, 1);
        EXPECT_TRUE(parts_drawn(*figures[k]));
    }
    // Posed on different frames, each with the time since its last pose.
    EXPECT_NE(figures[1]->animator()->detail_slot() % interval, figures[2]->animator()->detail_slot() % interval);
    // A figure between poses lags the near one by up to the frames it has skipped, so the allowed
    // gap grows with the interval: at 3 it is 0.15 of a cycle. Poses that counted only their own
    // frame's time would fall further and further behind.
    for (std::size_t k = 1; k < figures.size(); ++k)
        EXPECT_LT(phase_gap(figures[k]->animation()->gait_phase(), figures[0]->animation()->gait_phase()),
                  0.05f * static_cast<float>(interval));
}

// Rebuilds each part's world matrix from its parent's matrix and its own local values, and
// compares that with the matrix the transform reports after the step.
TEST_F(FigureDetail, PartsWorldPlacesAreRightStraightAfterAPose) {
    build({3.0f});
    Figure& f = *figures[0];
    // The root is turned so that world and local axes differ. With an unturned root, a part that
    // ignored its parent's rotation could still look right.
    f.game_object().transform().set_rotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
    f.animator()->set_bool("talk", true);
    for (int i = 0; i < 30; ++i) {
        // Read every world matrix first, so a part the pose forgot to dirty keeps a stale one.
        for (std::size_t p = 0; p < kFigurePartCount; ++p) (void)f.part(static_cast<FigurePart>(p))->transform().world_matrix();
        h.step();
        for (std::size_t p = 0; p < kFigurePartCount; ++p) {
            const Transform& t = f.part(static_cast<FigurePart>(p))->transform();
            // Every part has a parent to read: another part, or the figure's root in the case of
            // the pelvis.
            const Transform& parent = t.game_object().parent()->transform();
            // Scale is applied first, then rotation, then translation. Another order would give a
            // different matrix for any part that is both moved and turned.
            const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.local_position()) * glm::mat4_cast(t.local_rotation()) *
                                    glm::scale(glm::mat4(1.0f), t.local_scale());
            const glm::mat4 expected = parent.world_matrix() * local;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    ASSERT_NEAR(t.world_matrix()[c][r], expected[c][r], 1e-5f)
                        << figure_part_name(static_cast<FigurePart>(p)) << " frame " << i;
        }
    }
}

TEST(FigureStandIn, EveryLookStandsAsTallAsItsFigureInAFractionOfTheFaces) {
    for (Gender g : {Gender::man, Gender::woman}) {
        std::vector<FigureLook> looks = pedestrian_looks(g);
        looks.push_back(player_look(g));
        const FigureProportions p = FigureProportions::for_gender(g);
        for (const FigureLook& look : looks) {
            SCOPED_TRACE(look.name);
            std::size_t full = 0;
            for (std::size_t i = 0; i < kFigurePartCount; ++i) {
                const auto part = static_cast<FigurePart>(i);
                if (part != FigurePart::phone && part != FigurePart::cup)
                    full += make_figure_part_mesh(part, p, look).triangle_count();
            }
            MeshData body;
            for (std::size_t i = 0; i < kStandInSlotCount; ++i) {
                const auto slot = static_cast<FigureStandInSlot>(i);
                const MeshData piece = make_figure_stand_in_mesh(p, look, slot);
                // Skin, clothes and hair are all on it.
                EXPECT_GT(piece.triangle_count(), 0u) << static_cast<int>(slot);
                body.append(piece);
            }
            body.append(make_figure_part_mesh(FigurePart::torso, p, look),
                        glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, p.hip_height() + p.waist_above_hip, 0.0f)));
            // The far body must have less than half the faces: with 1000 in the full figure, 499
            // pass and 500 do not.
            EXPECT_LT(body.triangle_count() * 2, full);
            // The same outline as the figure standing, so the swap does not jump.
            EXPECT_NEAR(body.bounds_max().y, p.height, 0.04f);
            EXPECT_NEAR(body.bounds_min().y, 0.0f, 0.01f);
            // The width is held from both sides, so neither spread arms nor a body thin as a post
            // would pass.
            EXPECT_LT(body.bounds_max().x - body.bounds_min().x, 0.7f);
            EXPECT_GT(body.bounds_max().x - body.bounds_min().x, 0.35f);
        }
    }
    // Far off every look of a build shares its shapes but for the skirt and the hair.
    const FigureLook a = pedestrian_looks(Gender::woman)[0];
    for (const FigureLook& b : pedestrian_looks(Gender::woman))
        for (std::size_t i = 0; i < kStandInSlotCount; ++i) {
            const auto slot = static_cast<FigureStandInSlot>(i);
            // Skin and top have one shape for all looks of the build, the bottom depends on skirt
            // or no skirt, and the hair on its style. The check works both ways: a key that
            // differs without need makes extra meshes, and one that matches wrongly puts the wrong
            // shape on a figure.
            const bool same_shape = slot == FigureStandInSlot::skin || slot == FigureStandInSlot::top ||
                                    (slot == FigureStandInSlot::bottom && (a.lower == LowerWear::skirt) == (b.lower == LowerWear::skirt)) ||
                                    (slot == FigureStandInSlot::hair && a.hair_style == b.hair_style);
            EXPECT_EQ(figure_stand_in_key(slot, a) == figure_stand_in_key(slot, b), same_shape) << b.name << " " << i;
        }
    EXPECT_EQ(figure_stand_in_color(FigureStandInSlot::top, a), a.top);
}

TEST_F(FigureDetail, FarCrowdsShareStandInMeshesAndTintThemAsDressed) {
    // Asks for the camera alone. The crowd is added afterwards, to a scene that is already loaded.
    build({}, true);
    // Every pedestrian set twice: as dressed, and again in other colours.
    std::vector<Figure*> crowd;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 12; ++i) {
            // Even numbers are women and odd ones men, and i / 2 picks the look, so 7 gives the
            // man's look 3. Each set therefore needs at least six looks.
            FigureLook look = pedestrian_looks(i % 2 ? Gender::man : Gender::woman)[static_cast<std::size_t>(i / 2)];
            if (copy == 1) {
                // The changing channel gives each of the twelve figures its own colours, so a
                // material can only match the figure it was made for.
                look.top = glm::vec3(0.9f, 0.1f, 0.05f * static_cast<float>(i));
                look.bottom = glm::vec3(0.1f, 0.05f * static_cast<float>(i), 0.9f);
            }
            GameObject& root = build_figure(h.scene(), look);
            root.transform().set_position({static_cast<float>(i), 0.0f, 200.0f + 2.0f * static_cast<float>(copy)});
            crowd.push_back(root.get_component<Figure>());
        }
    h.step(2);
    // One set for each copy of the crowd. Figures 0 to 11 go to the first and 12 to 23 to the
    // second, by k / 12.
    std::set<const Mesh*> meshes[2];
    std::size_t renderers = 0;
    for (std::size_t k = 0; k < crowd.size(); ++k) {
        Figure* f = crowd[k];
        ASSERT_EQ(f->animator()->detail_band(), DetailBand::far);
        bool top = false, bottom = false;
        for (MeshRenderer* r : f->game_object().get_components_in_children<MeshRenderer>()) {
            // The parts still have their renderers, merely switched off, so these have to be
            // passed over to see what is really drawn.
            if (!r->enabled()) continue;
            const bool torso = &r->game_object() == f->part(FigurePart::torso);
            EXPECT_TRUE(torso || &r->game_object() == &f->game_object()) << "only the stand-in and the torso are drawn";
            meshes[k / 12].insert(r->mesh().get());
            ++renderers;
            // The colours are compared exactly, with full alpha, as the material should carry the
            // look's colour unchanged. It takes one matching renderer each for top and bottom.
            top |= r->shared_material()->color == glm::vec4(f->look().top, 1.0f);
            bottom |= r->shared_material()->color == glm::vec4(f->look().bottom, 1.0f);
        }
        EXPECT_TRUE(top && bottom) << f->look().name;
    }
    // Colours are the materials': the recoloured crowd draws with the same meshes.
    EXPECT_EQ(meshes[0], meshes[1]);
    // On average each mesh must serve more than four renderers, counted over both copies of the
    // crowd: 10 meshes would need at least 41.
    EXPECT_LT(meshes[0].size() * 4, renderers);
}

// Player and passer-by stand at the same depth, 3 units apart, so distance cannot explain why one
// is posed in full and the other is not.
TEST(FigureDetailPlayer, ThePlayersFigureIsAlwaysPosedInFull) {
    Harness h;
    Figure* player = nullptr;
    Figure* passer_by = nullptr;
    h.load_fixture([&](Scene& s) {
        s.create_object("eye").add_component<Camera>();
        GameObject& p = make_player_character(s, Gender::man, {0.0f, 0.0f, 200.0f}, 0.0f);
        // The figure is on a child called "model", not on the character's own object.
        player = p.find_descendant("model")->get_component<Figure>();
        GameObject& other = make_pedestrian(s, pedestrian_looks(Gender::woman)[0], {3.0f, 0.0f, 200.0f}, 0.0f);
        passer_by = other.find_descendant("model")->get_component<Figure>();
    });
    h.step(3);
    EXPECT_EQ(player->animator()->detail_band(), DetailBand::near);
    EXPECT_TRUE(parts_drawn(*player));
    EXPECT_EQ(passer_by->animator()->detail_band(), DetailBand::far);
    EXPECT_FALSE(parts_drawn(*passer_by));
}

}  // namespace
}  // namespace talmesa
