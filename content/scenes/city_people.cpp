/*
 * Puts people into the city: strollers that the traffic manager makes through a factory, and pairs
 * that stand talking at chosen spots. add_city_people connects both once the navigation mesh is
 * there, and does nothing without it. Strollers are built directly and talkers from templates, but
 * both go through add_life, which gives a bare figure its agent, behaviour, ragdoll and remover.
 * The props and cries they share are held by one system of the scene.
 */
#include "content/scenes/city_people.hpp"

#include <cmath>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "content/city/city_layout.hpp"
#include "content/people/figure.hpp"
#include "content/people/figure_ragdoll.hpp"
#include "content/people/hand_props.hpp"
#include "content/people/pedestrian.hpp"
#include "content/scenes/city_navmesh.hpp"
#include "content/sounds/game_sounds.hpp"
#include "content/sounds/sound_bank.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object_pool.hpp"
#include "engine/core/random.hpp"
#include "engine/core/transform.hpp"
#include "engine/nav/nav_crowd.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/city/AICharacterControl.hpp"
#include "game/city/AICharacters_talk.hpp"
#include "game/world/DestroyFarObject.hpp"
#include "kits/character/character_walker.hpp"
#include "kits/vehicle/traffic_manager.hpp"

namespace talmesa {

namespace {

// A stroll: the agents' own pace until a stop sends them on at the walking
// speed of the behaviour.
constexpr float kStrollMin = 1.15f;
constexpr float kStrollMax = 1.45f;

// What every passer-by of a scene shares: the phone and the bottle they
// take in hand, and the cries they give.
class PedestrianProps final : public SceneSystem {
public:
    explicit PedestrianProps(Scene& /*scene*/) {
        phone = phone_in_hand_template(AICharacterControl::kPhoneLocalPosition, AICharacterControl::kPhoneLocalAngles);
        bottle = bottle_in_hand_template(AICharacterControl::kBottleLocalPosition,
                                         AICharacterControl::kBottleLocalAngles);
        const SoundBank& sounds = game_sounds();
        for (std::string_view n : SoundBank::death_cries()) deaths.push_back(sounds.get(n));
        for (std::string_view n : {sound::cry_ouch, sound::cry_ah, sound::cry_hey_high}) falls.push_back(sounds.get(n));
    }
    // The pool's reserve in add_city_people and each person's behaviour refer to these same two
    // templates.
    std::shared_ptr<const Template> phone;
    std::shared_ptr<const Template> bottle;
    std::vector<ClipPtr> deaths;
    std::vector<ClipPtr> falls;
};

// The figure must already stand under `root`, since its hands and torso are looked up here by
// name; a part that is not found leaves its handle empty. `manager` may be null.
void add_life(GameObject& root, Random& random, TrafficManager* manager) {
    NavMeshAgent& agent = root.add_component<NavMeshAgent>();
    agent.radius = 0.3f;
    agent.height = 1.8f;
    agent.acceleration = 6.0f;
    agent.stopping_distance = 0.2f;
    // Crossings are open to a walking agent, while starting places and talking spots are searched
    // with kNavWalkMask, so nobody is put down on the road.
    agent.set_area_mask(kNavPedestrianMask);
    agent.set_speed(random.range(kStrollMin, kStrollMax));
    root.add_component<CharacterWalker>();
    AICharacterControl& ai = root.add_component<AICharacterControl>();
    const PedestrianProps& props = root.scene().system<PedestrianProps>();
    ai.phone_pref = props.phone;
    ai.bootle_pref = props.bottle;
    ai.deathSoundClips = props.deaths;
    ai.fall_cry_clips = props.falls;
    if (GameObject* model = root.child(kFigureRootName)) {
        ai.my_right_hand = Handle<GameObject>(model->find_descendant(figure_part_name(FigurePart::hand_r)));
        ai.my_left_hand = Handle<GameObject>(model->find_descendant(figure_part_name(FigurePart::hand_l)));
        ai.playerRoot = Handle<GameObject>(model);
        add_figure_ragdoll(*model);
        if (Figure* figure = model->get_component<Figure>())
            if (FigureAnimation* animation = figure->animation()) animation->takes_cues = true;
        // The behaviour puts its own phone and bottle in the hand.
        for (FigurePart prop : {FigurePart::phone, FigurePart::cup})
            if (GameObject* o = model->find_descendant(figure_part_name(prop))) o->destroy();
    }
    DestroyFarObject& remover = root.add_component<DestroyFarObject>();
    remover.myRoot = &root;
    GameObject* torso = root.find_descendant(figure_part_name(FigurePart::torso));
    remover.myBody = Handle<MeshRenderer>(torso ? torso->get_component<MeshRenderer>() : nullptr);
    remover.human = true;
    remover.traffic = Handle<TrafficManager>(manager);
}

// Keeps the talking spots near the player in use: a spot that comes within
// reach, out of sight, puts out its pair, and is used again once the player
// has been far away.
class TalkSpotKeeper final : public Component {
public:
    std::vector<TalkSpot> spots;
    std::vector<std::shared_ptr<const Template>> people;
    Handle<TrafficManager> manager;
    // A pair is put out between 15 and 120 from the player, but its spot is armed again only
    // beyond 170. The gap keeps a player who moves back and forth around 120 from bringing out a
    // new pair each time.
    float reach_min = 15.0f;
    float reach_max = 120.0f;
    float rearm_distance = 170.0f;

    void start() override {
        // One flag for each spot, sized once: `spots` has to be filled before start and keep its
        // length afterwards.
        armed_.assign(spots.size(), true);
        start_routine(keep());
    }

private:
    Routine keep() {
        for (;;) {
            // The wait comes before anything that can `continue`, so a missing manager costs one
            // look every two seconds instead of a loop that never yields.
            co_await wait(2.0);
            TrafficManager* m = manager.get();
            if (!m) continue;
            const glm::vec3 player = m->player_position();
            for (std::size_t i = 0; i < spots.size(); ++i) {
                // Distance is taken on the ground plane only; height does not count.
                const glm::vec3 mid = 0.5f * (spots[i].first + spots[i].second);
                const float d = glm::distance(glm::vec2(mid.x, mid.z), glm::vec2(player.x, player.z));
                if (!armed_[i]) {
                    if (d > rearm_distance) armed_[i] = true;
                    continue;
                }
                // The view test comes last, so it runs only for spots at a fitting distance. It
                // looks at a point 0.9 above the ground, about the middle of a standing body.
                if (d < reach_min || d > reach_max || m->in_view(mid + glm::vec3(0, 0.9f, 0), 2.0f, 1e9f)) continue;
                // Spots are served in list order: five that are ready together take five checks,
                // about ten seconds.
                armed_[i] = false;
                put_out(spots[i]);
                break;  // one pair a check: each costs two figures
            }
        }
    }

    void put_out(const TalkSpot& spot) {
        Scene& s = scene();
        const glm::vec3 d = spot.second - spot.first;
        // Heading 0 faces +z, hence x before z in atan2. With the second place 1.5 along +x, d is
        // (1.5, 0, 0) and facing is 90 degrees: the first talker looks along +x, and the second,
        // half a turn further, looks back.
        const float facing = std::atan2(d.x, d.z);
        GameObject& object = s.create_object("AICharacters_talk");
        object.transform().set_position(0.5f * (spot.first + spot.second));
        GameObject& p1 = s.create_object("AI_1_point", &object);
        p1.transform().set_position(spot.first);
        p1.transform().set_rotation(glm::angleAxis(facing, glm::vec3(0, 1, 0)));
        GameObject& p2 = s.create_object("AI_2_point", &object);
        p2.transform().set_position(spot.second);
        p2.transform().set_rotation(glm::angleAxis(facing + 3.14159265f, glm::vec3(0, 1, 0)));
        AICharacters_talk& talk = object.add_component<AICharacters_talk>();
        talk.humansTemplates = people;
        talk.AI_1_point = Handle<GameObject>(&p1);
        talk.AI_2_point = Handle<GameObject>(&p2);
    }

    std::vector<bool> armed_;
};

// Finds pavement only, not crossings; empty when there is none within `radius`.
std::optional<glm::vec3> snap(const NavMesh& mesh, glm::vec3 p, float radius) {
    return mesh.nearest_point(p, radius, kNavWalkMask);
}

// Two places 1.5 m apart across `centre`, both on open pavement.
std::optional<TalkSpot> pair_at(const NavMesh& mesh, glm::vec3 centre, glm::vec2 across) {
    // The middle may slide up to 3 to reach pavement, and both places are then measured from where
    // it landed, not from the point asked for.
    const auto c = snap(mesh, centre, 3.0f);
    if (!c) return std::nullopt;
    // `across` must have length 1 for the places to be 1.5 apart; its y is the world's z.
    const glm::vec3 half = 0.75f * glm::vec3(across.x, 0.0f, across.y);
    const auto a = snap(mesh, *c - half, 0.5f);
    const auto b = snap(mesh, *c + half, 0.5f);
    if (!a || !b) return std::nullopt;
    // Snapped far from where they were meant: too close to a wall or a kerb.
    if (glm::distance(*a, *c - half) > 0.15f || glm::distance(*b, *c + half) > 0.15f) return std::nullopt;
    // As each end may be off by 0.15 at most, the two stand between 1.2 and 1.8 apart.
    return TalkSpot{*a, *b};
}

}  // namespace

GameObject& make_city_pedestrian(Scene& scene, const FigureLook& look, glm::vec3 feet, float heading_deg,
                                 TrafficManager* manager) {
    // add_life belongs inside the bracket, so that the person has its agent and behaviour before
    // the build ends.
    scene.begin_build();
    GameObject& root = make_pedestrian(scene, look, feet, heading_deg);
    add_life(root, scene.engine().random(), manager);
    scene.end_build();
    return root;
}

std::vector<std::shared_ptr<const Template>> city_pedestrian_templates(TrafficManager* manager) {
    std::vector<std::shared_ptr<const Template>> out;
    // The build functions run later, when a pair is put out, so they hold a handle: if the manager
    // is gone by then, the person is still built, only without it.
    Handle<TrafficManager> counted(manager);
    for (const FigureLook& look : pedestrian_wardrobe()) {
        auto t = std::make_shared<Template>();
        t->name = "Pedestrian_" + look.name;
        t->build = [look, counted](GameObject& root) {
            Scene& scene = root.scene();
            // The height is drawn on a copy at each build, so two people from one template can
            // differ in size and the stored look stays as it was.
            FigureLook l = look;
            l.height_scale = scene.engine().random().range(0.93f, 1.06f);
            build_pedestrian(scene, root, l);
            add_life(root, scene.engine().random(), counted.get());
            // Strollers reach the manager as the factory's return value. People built from a
            // template do not, so they are reported to it here, once complete.
            if (TrafficManager* m = counted.get()) m->adopt_pedestrian(root);
        };
        out.push_back(std::move(t));
    }
    return out;
}

// Candidates come from squares, park walks and shop fronts, all at pavement height. Those for
// which pair_at finds no room are dropped without a word, so the list may be short or empty.
std::vector<TalkSpot> city_talk_spots(const CityLayout& c, const NavMesh& mesh) {
    std::vector<TalkSpot> out;
    const float y = c.heights.sidewalk;
    auto add = [&](glm::vec2 p, glm::vec2 across) {
        if (auto s = pair_at(mesh, {p.x, y, p.y}, across)) out.push_back(*s);
    };
    // Squares: around the middle of every paved square.
    for (const CityBlock& b : c.blocks) {
        if (b.kind != BlockKind::plaza) continue;
        const glm::vec2 m = b.interior.center();
        // Four spots around the middle: a square 40 by 40 inside has them 12 out along each axis.
        const glm::vec2 h = b.interior.size() * 0.3f;
        add(m + glm::vec2(-h.x, -h.y), {1, 0});
        add(m + glm::vec2(h.x, -h.y), {0, 1});
        add(m + glm::vec2(-h.x, h.y), {0, 1});
        add(m + glm::vec2(h.x, h.y), {1, 0});
    }
    // Park walks: the middle of each walk of a park, across its width.
    for (const ParkPath& p : c.paths) {
        // The block is looked up only for walks, whose `block` must be a valid index.
        if (p.kind != PathKind::walk || c.blocks[static_cast<std::size_t>(p.block)].kind != BlockKind::park) continue;
        const glm::vec2 size = p.area.size();
        // The shorter side is the width: a walk 3 by 30 gives across = (1, 0).
        add(p.area.center(), size.x < size.y ? glm::vec2(1, 0) : glm::vec2(0, 1));
    }
    // Shop fronts: the pavement in front of every fifth building off the
    // residential streets, talkers side by side along the kerb.
    int k = 0;
    for (const Building& b : c.buildings) {
        if (b.district == "residential" || b.district == "houses" || b.parts.empty()) continue;
        // `k` counts only the buildings that passed the test above, so the first, sixth and
        // eleventh of those are taken.
        if (k++ % 5 != 0) continue;
        const CityBlock& block = c.blocks[static_cast<std::size_t>(b.block)];
        const glm::vec2 p = b.parts.front().center;
        // The nearest side of the block that meets a road.
        const float dist[4] = {p.x - block.area.min.x, block.area.max.x - p.x, p.y - block.area.min.y,
                               block.area.max.y - p.y};
        // Sides are numbered min x, max x, min y, max y, in step with `dist` and `road_sides`. A
        // nearer side without a road loses: 10 from min x with no road and 25 from max y with one
        // gives side 3. With no road at all, side stays -1 and the building is skipped.
        int side = -1;
        for (int s = 0; s < 4; ++s)
            if (block.road_sides[static_cast<std::size_t>(s)] && (side < 0 || dist[s] < dist[side])) side = s;
        if (side < 0) continue;
        // Half the pavement's width in from the block's edge is the middle of the pavement: 2 for
        // a pavement 4 wide.
        const float in = 0.5f * c.sidewalk_width;
        glm::vec2 at = p;
        glm::vec2 along{1, 0};
        // The comma keeps both assignments under the `if`. The kerb of an x side runs along z, so
        // the pair is turned that way; for the y sides `along` keeps its first value.
        if (side == 0) at.x = block.area.min.x + in, along = {0, 1};
        if (side == 1) at.x = block.area.max.x - in, along = {0, 1};
        if (side == 2) at.y = block.area.min.y + in;
        if (side == 3) at.y = block.area.max.y - in;
        add(at, along);
    }
    return out;
}

bool add_city_people(Scene& scene, const CityLayout& layout, TrafficManager& manager, int pedestrians) {
    std::shared_ptr<NavMesh> mesh = shared_city_navmesh(scene.engine().log());
    // Leaves before the manager or the scene is changed, so without a mesh no factory is set and
    // no spots are kept.
    if (!mesh) return false;
    scene.system<NavCrowd>().set_nav_mesh(mesh);
    manager.settings.target_pedestrians = pedestrians;
    Handle<TrafficManager> counted(&manager);
    // The place finder holds a share of the mesh and so keeps it alive. The factory holds the
    // manager by handle, as the manager itself stores that function.
    manager.set_pedestrian_factory(
        [counted](Scene& s, glm::vec3 feet, float heading) -> GameObject* {
            return &make_city_pedestrian(s, random_wardrobe_look(s.engine().random()), feet, heading, counted.get());
        },
        [mesh](glm::vec3 near, float radius) { return mesh->nearest_point(near, radius, kNavWalkMask); });

    // Phones and bottles for the busiest moments, made now rather than in
    // play: about one person in four is on the phone at a time, one in
    // twelve has a drink.
    const PedestrianProps& props = scene.system<PedestrianProps>();
    GameObject& held = scene.create_object("HandProps");
    held.set_active(false);
    ObjectPool& pool = scene.system<ObjectPool>();
    // Whole-number division: 40 pedestrians make 40 / 4 + 2 = 12 phones and 40 / 12 + 2 = 5
    // bottles. The 2 leaves some even for a small crowd.
    pool.reserve(*props.phone, pedestrians / 4 + 2, held);
    pool.reserve(*props.bottle, pedestrians / 12 + 2, held);

    GameObject& keeper_object = scene.create_object("TalkSpots");
    TalkSpotKeeper& keeper = keeper_object.add_component<TalkSpotKeeper>();
    keeper.spots = city_talk_spots(layout, *mesh);
    keeper.people = city_pedestrian_templates(&manager);
    keeper.manager = counted;
    return true;
}

}  // namespace talmesa
