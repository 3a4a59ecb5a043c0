// The people: their joint tree, size and silhouettes, shared meshes, the walk
// and run cycles and every named pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "content/people/figure.hpp"
#include "content/people/figure_meshes.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/harness.hpp"

namespace talmesa {
namespace {

using testing::Harness;

glm::vec3 world(const Figure& f, FigurePart p) { return f.part(p)->transform().position(); }

// Each test calls build() before anything else, since `figure` and `root` are null until then.
// Calling build() again loads a new scene and repoints both, so pointers kept from the earlier
// figure must not be used afterwards.
struct CharacterFigurePose : ::testing::Test {
    Harness h;
    Figure* figure = nullptr;
    GameObject* root = nullptr;

    void build(const FigureLook& look) {
        h.load_fixture([&](Scene& s) {
            root = &build_figure(s, look);
            figure = root->get_component<Figure>();
        });
    }
    Animator& anim() { return *figure->animator(); }
};

TEST_F(CharacterFigurePose, EveryPartIsAJointWithItsOwnMeshInTheTree) {
    build(player_look(Gender::man));
    EXPECT_EQ(root->name(), "model");
    // Walks the enum by number, which relies on the parts being numbered from 0 to
    // kFigurePartCount - 1 without gaps. Each part is then looked up both by name in the tree and
    // through the figure, and the two must give the same object.
    for (std::size_t i = 0; i < kFigurePartCount; ++i) {
        const auto part = static_cast<FigurePart>(i);
        SCOPED_TRACE(std::string(figure_part_name(part)));
        GameObject* o = root->find_descendant(figure_part_name(part));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(figure->part(part), o);
        MeshRenderer* r = o->get_component<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->mesh());
        EXPECT_GT(r->mesh()->triangle_count(), 4u);
    }
    // Limbs hang from their joints in order.
    EXPECT_EQ(figure->part(FigurePart::hand_l)->parent(), figure->part(FigurePart::lower_arm_l));
    EXPECT_EQ(figure->part(FigurePart::lower_arm_l)->parent(), figure->part(FigurePart::upper_arm_l));
    EXPECT_EQ(figure->part(FigurePart::upper_arm_r)->parent(), figure->part(FigurePart::torso));
    EXPECT_EQ(figure->part(FigurePart::foot_r)->parent(), figure->part(FigurePart::lower_leg_r));
    EXPECT_EQ(figure->part(FigurePart::upper_leg_r)->parent(), figure->part(FigurePart::pelvis));
    EXPECT_EQ(figure->part(FigurePart::hair)->parent(), figure->part(FigurePart::head));
    EXPECT_EQ(figure->part(FigurePart::pelvis)->parent(), root);
    // Props only show in their poses.
    EXPECT_FALSE(figure->part(FigurePart::phone)->active());
    EXPECT_FALSE(figure->part(FigurePart::cup)->active());
}

// Measures one figure in a harness of its own, so the man and the woman never share a scene. The
// two steps come first so that the bounds are taken from a posed figure, and the result is
// returned by value because the scene ends with this function.
Bounds standing_bounds(Gender g) {
    Harness h;
    Bounds b;
    h.load_fixture([&](Scene& s) { build_figure(s, player_look(g)); });
    h.step(2);
    return world_mesh_bounds(h.get("model"));
}

TEST(CharacterFigure, ManIsAboutOnePointEightAndTheWomanShorter) {
    const Bounds man = standing_bounds(Gender::man);
    const Bounds woman = standing_bounds(Gender::woman);
    EXPECT_NEAR(man.max.y, 1.80f, 0.04f);
    EXPECT_NEAR(man.min.y, 0.0f, 0.03f);  // standing on the ground, not in it
    EXPECT_GT(woman.max.y, 1.58f);
    // Together with the line above this leaves the woman a narrow band: with a man of 1.80 she has
    // to be taller than 1.58 and shorter than 1.72.
    EXPECT_LT(woman.max.y, man.max.y - 0.08f);
    EXPECT_NEAR(woman.min.y, 0.0f, 0.03f);
}

// What tells them apart from behind: her hair falls over her back, his
// shoulders are broad over narrow hips, hers narrow over wider hips, and the
// skirt flares.
TEST(CharacterFigure, WomanReadsDifferentlyFromBehind) {
    Harness h;
    Figure* man = nullptr;
    Figure* woman = nullptr;
    h.load_fixture([&](Scene& s) {
        man = build_figure(s, player_look(Gender::man)).get_component<Figure>();
        GameObject& w = build_figure(s, player_look(Gender::woman));
        w.transform().set_position({2, 0, 0});
        woman = w.get_component<Figure>();
    });
    h.step(2);
    // How far the lowest point of the hair lies below the head joint. The result is negative when
    // all the hair is above that joint, which also passes the man's upper limit.
    auto hair_below_head = [](const Figure& f) {
        return world(f, FigurePart::head).y - world_mesh_bounds(*f.part(FigurePart::hair)).min.y;
    };
    EXPECT_GT(hair_below_head(*woman), 0.2f);   // down past the shoulders
    EXPECT_LT(hair_below_head(*man), 0.05f);    // above the collar
    // Compares widths along world x, which is the side-to-side direction only because neither
    // figure is turned. Above 1 the torso is wider than the pelvis, below 1 the pelvis, with the
    // skirt, is wider.
    auto ratio = [](const Figure& f) {
        const Bounds torso = world_mesh_bounds(*f.part(FigurePart::torso), false);
        const Bounds pelvis = world_mesh_bounds(*f.part(FigurePart::pelvis), false);
        return torso.size().x / pelvis.size().x;
    };
    EXPECT_GT(ratio(*man), 1.15f);
    EXPECT_LT(ratio(*woman), 0.95f);
    const FigureProportions pm = man->proportions(), pw = woman->proportions();
    EXPECT_GT(pm.shoulder_width / pm.hip_half_width, pw.shoulder_width / pw.hip_half_width + 0.2f);
}

TEST(CharacterFigure, FiguresOfABuildShareMeshesAndColoursShareMaterials) {
    Harness h;
    std::vector<GameObject*> crowd;
    h.load_fixture([&](Scene& s) {
        for (int i = 0; i < 12; ++i) {
            // Even numbers are women and odd ones men, and i / 2 runs from 0 to 5, so each gender
            // needs at least six looks. Figures 4 and 5, for example, are the third woman and the
            // third man.
            FigureLook look = pedestrian_looks(i % 2 ? Gender::man : Gender::woman)[static_cast<std::size_t>(i / 2)];
            crowd.push_back(&build_figure(s, look));
        }
    });
    std::set<const Mesh*> meshes;
    std::size_t renderers = 0;
    for (GameObject* f : crowd)
        for (MeshRenderer* r : f->get_components_in_children<MeshRenderer>()) {
            // Collects mesh addresses, so two equal meshes built separately count as two and push
            // the total up.
            meshes.insert(r->mesh().get());
            ++renderers;
        }
    EXPECT_EQ(renderers, 12u * kFigurePartCount);
    // Per build: the body parts (left and right alike) plus its hair styles and
    // skirt or not; nowhere near one mesh per renderer.
    EXPECT_LE(meshes.size(), 2u * (13u + 4u + 2u));
    const FigureAssets* assets = h.scene().find_system<FigureAssets>();
    ASSERT_NE(assets, nullptr);
    // Equality ties the cache to what is worn: a mesh made but used by no figure, or one used
    // without being counted by the cache, would break it.
    EXPECT_EQ(assets->mesh_count(), meshes.size());
    // Two figures of one look tint their parts with the same material objects.
    Harness h2;
    GameObject *a = nullptr, *b = nullptr;
    h2.load_fixture([&](Scene& s) {
        a = &build_figure(s, player_look(Gender::woman));
        b = &build_figure(s, player_look(Gender::woman));
    });
    // Compares the material pointers, so materials that are merely equal in colour do not pass.
    // The next check does the same within one figure, whose hand and head have to use a single
    // material.
    EXPECT_EQ(a->find_descendant("torso")->get_component<MeshRenderer>()->shared_material(),
              b->find_descendant("torso")->get_component<MeshRenderer>()->shared_material());
    EXPECT_EQ(a->find_descendant("hand_l")->get_component<MeshRenderer>()->shared_material(),
              a->find_descendant("head")->get_component<MeshRenderer>()->shared_material());
}

TEST(CharacterFigure, PedestrianSetsVaryAndNeverDressAsThePlayer) {
    for (Gender g : {Gender::man, Gender::woman}) {
        const auto looks = pedestrian_looks(g);
        ASSERT_GE(looks.size(), 4u);
        std::set<int> hair;
        // The colour is split into a tuple because std::set needs an ordering for its elements,
        // and tuples of floats have one.
        std::set<std::tuple<float, float, float>> tops;
        const FigureLook player = player_look(g);
        for (const auto& l : looks) {
            EXPECT_EQ(l.gender, g);
            hair.insert(static_cast<int>(l.hair_style));
            tops.insert({l.top.r, l.top.g, l.top.b});
            // A pedestrian may share one or two of these colours with the player. Only a match of
            // top, hair and bottom together fails.
            EXPECT_FALSE(l.top == player.top && l.hair == player.hair && l.bottom == player.bottom) << l.name;
        }
        EXPECT_GE(hair.size(), 3u);
        // The set drops duplicates, so equal sizes mean that no two looks of this gender wear the
        // same top colour.
        EXPECT_EQ(tops.size(), looks.size());
    }
    Random random(7);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        const FigureLook l = random_pedestrian_look(random);
        EXPECT_GE(l.height_scale, 0.94f);
        EXPECT_LE(l.height_scale, 1.05f);
        // The prefix keeps a man's look and a woman's look of the same name apart in the count.
        seen.insert((l.gender == Gender::man ? "m" : "w") + l.name);
    }
    EXPECT_GE(seen.size(), 6u);
}

// Walks the figure's root forward at `speed`, as a character would, and
// records each foot's ankle in the world frame by frame.
struct Gait {
    std::vector<std::array<glm::vec3, 2>> ankles;
    // Runs parallel to `ankles`: the same frame index in both, and in each entry 0 is the left
    // foot and 1 the right.
    std::vector<std::array<bool, 2>> planted;
};

// Needs a figure that is already built. It runs `frames` + 90 steps but records only the last
// `frames`, so callers that count events during the walk also get those of the first 90.
Gait walk(CharacterFigurePose& fx, float speed, int frames) {
    fx.anim().set_bool("grounded", true);
    fx.anim().set_float("speed", speed);
    float z = 0.0f;
    Gait g;
    const auto* animation = fx.figure->animation();
    for (int i = 0; i < frames + 90; ++i) {
        // Moves the root by the distance the given speed covers in one frame, for example 1.6 / 60
        // = 0.027 m. The `speed` parameter and this movement have to agree, or planted feet would
        // appear to slide.
        z += speed / 60.0f;
        fx.root->transform().set_position({0, 0, z});
        fx.h.step();
        if (i < 90) continue;  // let the speed settle first
        g.ankles.push_back({world(*fx.figure, FigurePart::foot_l), world(*fx.figure, FigurePart::foot_r)});
        g.planted.push_back({animation->foot_planted(kLeft), animation->foot_planted(kRight)});
    }
    return g;
}

TEST_F(CharacterFigurePose, WalkingFeetAlternateStayOnTheGroundAndDoNotSlide) {
    build(player_look(Gender::man));
    const float ankle = figure->proportions().ankle_height;
    const Gait g = walk(*this, 1.6f, 240);
    int landings[2] = {0, 0};
    std::vector<int> order;
    float max_slide = 0.0f;
    for (std::size_t i = 0; i < g.ankles.size(); ++i) {
        // Walking: always at least one foot down.
        EXPECT_TRUE(g.planted[i][0] || g.planted[i][1]) << "frame " << i;
        for (int side : {0, 1}) {
            const glm::vec3 a = g.ankles[i][side];
            EXPECT_GT(a.y, ankle - 0.02f);       // never through the ground
            EXPECT_LT(a.y, ankle + 0.20f);       // and never far above it
            // The first recorded frame has no earlier one to compare with. Only the height checks
            // above apply to it.
            if (i == 0) continue;
            // A landing is the change from lifted to planted, so a foot that is already down when
            // recording starts is not counted.
            if (g.planted[i][side] && !g.planted[i - 1][side]) {
                ++landings[side];
                order.push_back(side);
            }
            // A foot that stays down stays where it is, heel or toe rolling aside.
            if (g.planted[i][side] && g.planted[i - 1][side]) {
                const glm::vec3 d = a - g.ankles[i - 1][side];
                // Movement along the walk counts only as far as it exceeds the vertical movement,
                // which allows for the ankle's arc over heel or toe. An ankle that moves 0.020
                // along and 0.015 up counts as 0.005. A foot carried along with the body would
                // score about 0.027 a frame, well over the 0.012 allowed below.
                max_slide = std::max(max_slide, std::abs(d.z) - std::abs(d.y));
            }
        }
    }
    // Four seconds at 1.6 m/s: about nine steps, left and right in turn.
    EXPECT_GE(landings[0] + landings[1], 7);
    EXPECT_LE(std::abs(landings[0] - landings[1]), 1);
    // Equal totals alone would also allow left, left, right, right, so the order is checked step
    // by step.
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]);
    EXPECT_LT(max_slide, 0.012f);
}

// The arms swing with the walk, as people's do: each hand well forward and
// back, the two opposite, the left one with the right foot.
TEST_F(CharacterFigurePose, ArmsSwingOppositeTheLegsWhenWalking) {
    for (const FigureLook& look : {player_look(Gender::man), player_look(Gender::woman)}) {
        SCOPED_TRACE(look.name);
        build(look);
        anim().set_bool("grounded", true);
        anim().set_float("speed", 1.35f);
        float z = 0.0f;
        std::vector<float> hand[2], foot[2];
        // A second and a half to settle, then three seconds that are recorded.
        for (int i = 0; i < 90 + 180; ++i) {
            z += 1.35f / 60.0f;
            root->transform().set_position({0, 0, z});
            h.step();
            if (i < 90) continue;
            const FigurePart hands[2] = {FigurePart::hand_l, FigurePart::hand_r};
            const FigurePart feet[2] = {FigurePart::foot_l, FigurePart::foot_r};
            for (int side : {0, 1}) {
                // Taken relative to the root. Otherwise the roughly 4 m walked in three seconds
                // would swamp the swing, and all the tracks would correlate simply because they
                // all move forward.
                hand[side].push_back(world(*figure, hands[side]).z - z);
                foot[side].push_back(world(*figure, feet[side]).z - z);
            }
        }
        auto range = [](const std::vector<float>& v) {
            return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
        };
        // Correlation coefficient of two tracks of equal length: near 1 when they move together,
        // near -1 when they move opposite, whatever the size of each swing. Both tracks need some
        // movement, since the divisor is zero for one that stays still.
        auto correlation = [](const std::vector<float>& a, const std::vector<float>& b) {
            const float ma = std::accumulate(a.begin(), a.end(), 0.0f) / static_cast<float>(a.size());
            const float mb = std::accumulate(b.begin(), b.end(), 0.0f) / static_cast<float>(b.size());
            float ab = 0.0f, aa = 0.0f, bb = 0.0f;
            for (std::size_t i = 0; i < a.size(); ++i) {
                ab += (a[i] - ma) * (b[i] - mb);
                aa += (a[i] - ma) * (a[i] - ma);
                bb += (b[i] - mb) * (b[i] - mb);
            }
            return ab / std::sqrt(aa * bb);
        };
        for (int side : {0, 1}) EXPECT_GT(range(hand[side]), 0.3f) << "hand " << side << " hardly swings";
        EXPECT_LT(correlation(hand[0], hand[1]), -0.8f) << "the hands swing together";
        EXPECT_GT(correlation(hand[0], foot[1]), 0.6f) << "the left hand does not go with the right foot";
        EXPECT_GT(correlation(hand[1], foot[0]), 0.6f) << "the right hand does not go with the left foot";
    }
}

TEST_F(CharacterFigurePose, RunningHasAFlightAndLongerStrides) {
    build(player_look(Gender::woman));
    const float ankle = figure->proportions().ankle_height;
    // Two seconds of running, 120 recorded frames, at a speed that should leave both feet off the
    // ground for part of each stride.
    const Gait g = walk(*this, 5.0f, 120);
    int flight = 0;
    float top = 0.0f;
    for (std::size_t i = 0; i < g.ankles.size(); ++i) {
        // Counts the frames with neither foot planted, the very state the walking test forbids.
        // More than 10 of the 120 have to be like this.
        if (!g.planted[i][0] && !g.planted[i][1]) ++flight;
        for (int side : {0, 1}) {
            EXPECT_GT(g.ankles[i][side].y, ankle - 0.02f);
            top = std::max(top, g.ankles[i][side].y);
        }
    }
    EXPECT_GT(flight, 10);
    EXPECT_GT(top, ankle + 0.15f);  // the heel kicks up behind
}

TEST_F(CharacterFigurePose, FootstepsAreAnnouncedLeftAndRight) {
    build(player_look(Gender::man));
    std::vector<int> sides;
    // Registered before the walk, so the settling frames count too: 90 + 120 = 210 frames, or 3.5
    // s of steps.
    anim().on_event("footstep", [&](const AnimEvent& e) { sides.push_back(e.int_parameter); });
    walk(*this, 1.6f, 120);
    ASSERT_GE(sides.size(), 4u);
    for (std::size_t i = 1; i < sides.size(); ++i) EXPECT_NE(sides[i], sides[i - 1]);
    // Standing still makes no steps.
    sides.clear();
    // The list is emptied before the speed drops, so a footstep announced while the walk dies down
    // fails the test as well.
    anim().set_float("speed", 0.0f);
    h.step(120);
    EXPECT_TRUE(sides.empty());
}

// `holds` returns whether the figure reads as the pose, and on failure writes the measured value
// into its string for the test's message.
struct PoseCase {
    const char* param;
    std::function<bool(const Figure&, std::string&)> holds;
};

float dist(const Figure& f, FigurePart a, FigurePart b) { return glm::distance(world(f, a), world(f, b)); }

TEST_F(CharacterFigurePose, EveryNamedPoseReads) {
    using P = FigurePart;
    // Always returns false, so it can stand after `||` in each case: it runs only when the check
    // before it failed, records the value, and leaves the result false.
    auto say = [](std::string& why, const std::string& text, float v) {
        why = text + " = " + std::to_string(v);
        return false;
    };
    const PoseCase cases[] = {
        {"phone",
         [&](const Figure& f, std::string& why) {
             const float d = dist(f, P::hand_r, P::head);
             return (d < 0.22f && f.part(P::phone)->active()) || say(why, "hand to head", d);
         }},
        {"drink",
         [&](const Figure& f, std::string& why) {
             const float d = dist(f, P::hand_r, P::head);
             return (d < 0.35f && f.part(P::cup)->active()) || say(why, "hand to head", d);
         }},
        {"pick_up",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::hand_r).y;
             return y < 0.3f || say(why, "hand height", y);
         }},
        {"talk",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::hand_l).y - world(f, P::pelvis).y;
             return (y > 0.05f && world(f, P::hand_r).y > world(f, P::pelvis).y) || say(why, "hand over hips", y);
         }},
        {"wave",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::hand_r).y - world(f, P::head).y;
             return y > 0.05f || say(why, "hand over head", y);
         }},
        {"sit",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::pelvis).y;
             const float knee = world(f, P::lower_leg_l).y;
             // The hips have to be within 0.03 of the sitting height, and the knee joint no more
             // than 0.1 below them. With the hips at 0.50 the knee must be above 0.40, which rules
             // out a figure that is only lowered with its legs hanging.
             return (std::abs(y - f.proportions().sit_hip_height()) < 0.03f && knee > y - 0.1f) ||
                    say(why, "hip height", y);
         }},
        {"fall",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::head).y;
             return y < 0.45f || say(why, "head height", y);
         }},
        {"crouch",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::head).y;
             return y < 1.35f || say(why, "head height", y);
         }},
        {"dance_1",
         [&](const Figure& f, std::string& why) {
             // How far the hips have sunk from their standing height. Since the feet stay below, a
             // drop of more than 0.04 stands for bent knees.
             const float drop = f.proportions().hip_height() - world(f, P::pelvis).y;
             return (drop > 0.04f && world(f, P::hand_r).y > world(f, P::pelvis).y) || say(why, "knees bent by", drop);
         }},
        {"dance_2",
         [&](const Figure& f, std::string& why) {
             const float y = world(f, P::hand_l).y - world(f, P::head).y;
             return y > 0.1f || say(why, "hands over head", y);
         }},
        {"dance_3",
         [&](const Figure& f, std::string& why) {
             const float d = dist(f, P::hand_l, P::pelvis);
             return d < 0.3f || say(why, "left hand to hip", d);
         }},
    };
    build(player_look(Gender::woman));
    h.step(10);
    // The reference for all the cases. One figure goes through them in turn, so each pose has to
    // let go fully or it would spoil the next.
    const float standing_head = world(*figure, P::head).y;
    EXPECT_GT(standing_head, 1.3f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        anim().set_bool(c.param, true);
        // A second and a half, enough for the pose to blend in before it is judged.
        h.step(90);
        std::string why;
        EXPECT_TRUE(c.holds(*figure, why)) << why;
        // It moves while held, and lets go back to standing.
        const glm::vec3 before = world(*figure, P::hand_r);
        h.step(13);
        // These three may be held still. The spaces around each name make the search match whole
        // names only, so the list needs its leading and trailing space.
        const std::string still = " sit crouch fall ";
        if (still.find(" " + std::string(c.param) + " ") == std::string::npos) {
            EXPECT_GT(glm::distance(before, world(*figure, P::hand_r)), 0.002f);
        }
        anim().set_bool(c.param, false);
        // Two seconds to let go, after which the head is back at its height and both props are
        // hidden again, whichever pose was held.
        h.step(120);
        EXPECT_NEAR(world(*figure, P::head).y, standing_head, 0.05f);
        EXPECT_FALSE(figure->part(P::phone)->active());
        EXPECT_FALSE(figure->part(P::cup)->active());
    }
}

TEST_F(CharacterFigurePose, DancesAreThreeDifferentDances) {
    build(player_look(Gender::man));
    std::array<std::vector<glm::vec3>, 3> tracks;
    for (int d = 0; d < 3; ++d) {
        const std::string name = "dance_" + std::to_string(d + 1);
        anim().set_bool(name, true);
        // The first second is left out of the track because the dance is still blending in from
        // standing. The second after each dance is there for the same reason, so the next one does
        // not start from its remains.
        h.step(60);
        for (int i = 0; i < 60; ++i) {
            h.step();
            tracks[d].push_back(world(*figure, FigurePart::hand_r) - root->transform().position());
        }
        anim().set_bool(name, false);
        h.step(60);
    }
    // Diagonal of the box around the track, a measure of how much the hand moves. The corners
    // start far outside any real position, so the first point replaces both.
    auto spread = [](const std::vector<glm::vec3>& t) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto p : t) lo = glm::min(lo, p), hi = glm::max(hi, p);
        return glm::length(hi - lo);
    };
    auto mean = [](const std::vector<glm::vec3>& t) {
        glm::vec3 m(0.0f);
        for (auto p : t) m += p;
        return m / static_cast<float>(t.size());
    };
    for (int d = 0; d < 3; ++d) EXPECT_GT(spread(tracks[d]), 0.15f) << "dance " << d + 1;
    // Visits each pair once: 0 and 1, 0 and 2, 1 and 2. The average hand positions have to lie
    // more than 0.1 apart, so dances that differ only in their timing do not pass.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) EXPECT_GT(glm::distance(mean(tracks[a]), mean(tracks[b])), 0.1f);
}

TEST_F(CharacterFigurePose, JumpTucksInTheAirAndDipsOnLanding) {
    build(player_look(Gender::man));
    std::vector<std::string> events;
    anim().on_event("land", [&] { events.push_back("land"); });
    h.step(10);
    const float hip = world(*figure, FigurePart::pelvis).y;
    // Height from foot to hips while standing. The root is never lifted in this test, so the tuck
    // has to be measured as this distance shrinking rather than as the feet leaving the ground.
    const float knee_gap = world(*figure, FigurePart::pelvis).y - world(*figure, FigurePart::foot_l).y;
    anim().set_trigger("jump");
    anim().set_bool("grounded", false);
    anim().set_float("vertical_speed", 4.0f);
    h.step(15);
    const float tucked = world(*figure, FigurePart::pelvis).y - world(*figure, FigurePart::foot_l).y;
    EXPECT_LT(tucked, knee_gap - 0.2f);
    // The sign turns from rising to falling while the figure is still off the ground, so the
    // landing that follows comes out of a fall.
    anim().set_float("vertical_speed", -4.0f);
    h.step(15);
    anim().set_bool("grounded", true);
    // Only 8 frames, to catch the dip while it lasts. The 40 frames further down give the hips
    // time to come back up.
    h.step(8);
    EXPECT_LT(world(*figure, FigurePart::pelvis).y, hip - 0.06f);
    // Exact equality: the landing is announced once, neither missed nor repeated in the frames
    // after the touchdown.
    EXPECT_EQ(events, std::vector<std::string>{"land"});
    h.step(40);
    EXPECT_NEAR(world(*figure, FigurePart::pelvis).y, hip, 0.03f);
}

TEST_F(CharacterFigurePose, EverythingAtOnceStaysFinite) {
    build(player_look(Gender::woman));
    // Sets poses that contradict each other, such as sitting and dancing, and then adds running
    // speed without ground. No particular pose is expected from the mix, only that blending it
    // yields usable numbers.
    for (const char* p : {"phone", "drink", "talk", "wave", "pick_up", "dance_1", "dance_2", "dance_3", "sit", "fall",
                          "crouch", "Pol", "walk"})
        anim().set_bool(p, true);
    anim().set_float("speed", 7.0f);
    anim().set_bool("grounded", false);
    for (int i = 0; i < 120; ++i) {
        h.step();
        for (std::size_t k = 0; k < kFigurePartCount; ++k) {
            const glm::vec3 p = world(*figure, static_cast<FigurePart>(k));
            // Checked on every frame, since a bad value could appear only while the poses blend
            // in. The assertion ends the test at the first bad joint and prints the part's number.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k;
        }
    }
}

}  // namespace
}  // namespace talmesa
