#pragma once
// One Bullet world per scene, stepped once per fixed step. Reach it with
// `scene.system<PhysicsWorld>()`.
//
// Each fixed step: kinematic bodies and static colliders whose objects moved
// are pushed to Bullet, the world steps once by dt, dynamic bodies write their
// poses back, then triggers and collisions are reported:
//   - a trigger reports enter once, stay every step while overlapping, exit
//     once, to both sides. The trigger's object (and the Rigidbody it rides
//     on) hears about the object with the body; the body's collider object and
//     its Rigidbody's object hear about the trigger's object. Something hidden
//     or destroyed while inside gets (hidden) or gives (both) an exit.
//   - on_collision_enter goes to both sides once per newly touching pair of
//     bodies, with the other body's object, its tag, its velocity as it hit
//     and the impact speed along the contact normal.
// Triggers react to bodies with a Rigidbody, and a trigger riding on a
// Rigidbody also to static colliders. Colliders built as a compound take the
// layer of their Rigidbody's object.
//
// What a trigger might touch comes from Bullet's broadphase: each trigger is
// a ghost object whose list of overlapping objects Bullet keeps up to date as
// things move, and only those pairs get an exact contact test, so a trigger
// costs the same however much scenery the city has. Static colliders are not
// looked at each step either: their objects tell the scene when they move.
// The step keeps its working lists from one step to the next, so a steady
// step allocates nothing.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"

class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btCollisionObject;
class btGhostPairCallback;
class btPersistentManifold;

struct btBroadphaseProxy;

namespace talmesa {

class Collider;
class Rigidbody;
struct MeshData;
struct TriangleMesh;
struct PhysicsBody;

constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

enum class QueryTriggers { ignore, hit };

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    GameObject* game_object = nullptr;  // the collider's object
    Rigidbody* rigidbody = nullptr;     // its body, if it moves
    Collider* collider = nullptr;
    const btCollisionObject* bullet_object = nullptr;  // for the kits
};

class PhysicsWorld final : public SceneSystem {
public:
    static constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void fixed_step(double dt) override;
    void object_destroyed(GameObject& object) override;

    glm::vec3 gravity() const { return gravity_; }
    void set_gravity(glm::vec3 gravity);

    // Which layers touch: a symmetric 32 x 32 matrix, all true at first.
    void set_layers_collide(int a, int b, bool collide);
    bool layers_collide(int a, int b) const;
    // The layers a layer touches, one bit each (Bullet's collision mask for it).
    std::uint32_t layer_mask(int layer) const { return layer_masks_[static_cast<std::size_t>(layer & 31)]; }

    // --- queries (they see colliders added since the last step) ---
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                      std::uint32_t layer_mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::ignore,
                                      const Rigidbody* ignore = nullptr);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                        std::uint32_t layer_mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::ignore,
                                        const Rigidbody* ignore = nullptr);
    // The same into `out` (emptied first), so a caller asking every frame reuses its storage.
    void raycast_all(std::vector<RaycastHit>& out, glm::vec3 origin, glm::vec3 direction, float max_distance,
                     std::uint32_t layer_mask = kAllLayers, QueryTriggers triggers = QueryTriggers::ignore,
                     const Rigidbody* ignore = nullptr);
    // What raycast_all finds into `out`, but for static colliders (those on no
    // Rigidbody that are not triggers): the hits on bodies and, if asked, on
    // triggers, nearest first, at the cost of those few rather than of the city.
    void raycast_all_except_static(std::vector<RaycastHit>& out, glm::vec3 origin, glm::vec3 direction,
                                   float max_distance, std::uint32_t layer_mask = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::ignore, const Rigidbody* ignore = nullptr);
    // The first thing a sphere moving from `origin` along `direction` touches.
    std::optional<RaycastHit> sphere_cast(glm::vec3 origin, float radius, glm::vec3 direction, float max_distance,
                                          std::uint32_t layer_mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::ignore,
                                          const Rigidbody* ignore = nullptr);
    // Objects of the colliders overlapping the sphere, each once.
    std::vector<GameObject*> overlap_sphere(glm::vec3 center, float radius, std::uint32_t layer_mask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::ignore);

    // --- for the kits ---
    // Actions (a raycast vehicle) can be added to it directly.
    btDiscreteDynamicsWorld& bullet_world() { return *world_; }
    // While any caller wants them, each step is simulated as kFineSubsteps
    // shorter ones (a tumbling ragdoll's joints hold their limits far better);
    // hooks, triggers and collisions still come once a step.
    static constexpr int kFineSubsteps = 4;  // a power of two: dt / 4 adds up to dt exactly
    void want_fine_steps(bool wanted) { fine_step_wanted_ += wanted ? 1 : -1; }
    bool fine_steps() const { return fine_step_wanted_ > 0; }
    // Runs just before each Bullet step, after bodies are brought up to date.
    using StepHook = std::function<void(double dt)>;
    int add_pre_step(StepHook hook);
    void remove_pre_step(int id);
    // What a Bullet object belongs to; null for objects the kits added themselves.
    GameObject* game_object_of(const btCollisionObject* object) const;
    Rigidbody* rigidbody_of(const btCollisionObject* object) const;
    // A kit's own Bullet body (a ragdoll's bone) whose touches are reported:
    // a collider or body it newly touches hears on_collision_enter with `as`
    // as the other side (once per pair of `as` and that body, however many of
    // `as`'s bodies touch it). The kit's body itself hears nothing, and stays
    // out of queries. Listing one costs its pairs only; none listed, nothing.
    void report_collisions(const btCollisionObject& object, GameObject& as);
    void stop_reporting(const btCollisionObject& object);
    std::size_t reported_count() const { return reported_.size(); }

    std::size_t body_count() const { return bodies_.size() - body_holes_; }
    std::size_t trigger_count() const { return triggers_.size(); }
    // Trigger and body pairs inside each other after the last step.
    std::size_t trigger_pair_count() const { return trigger_pairs_.size(); }
    std::uint64_t step_count() const { return steps_; }

    // --- called by the components ---
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void collider_changed(Collider& c);
    void add_rigidbody(Rigidbody& rb);
    void remove_rigidbody(Rigidbody& rb);
    void rigidbody_changed(Rigidbody& rb);
    std::shared_ptr<TriangleMesh> shared_triangle_mesh(const std::shared_ptr<const MeshData>& mesh);
    // Starts building a big mesh's tree on a worker thread (the city's ground
    // takes a good part of the start), so the scene goes on being built while
    // it runs; shared_triangle_mesh waits for it. Small meshes are left to it.
    void prepare_triangle_mesh(const std::shared_ptr<const MeshData>& mesh);

private:
    struct PairFilter;
    enum class Event { enter, stay, exit };
    // One side's trigger callback: who hears it, about whom.
    struct Delivery {
        Event event = Event::enter;
        std::array<Handle<GameObject>, 2> recipients;
        Handle<GameObject> other;
        GameObject* other_raw = nullptr;  // still readable while it is being destroyed
    };
    struct TriggerPair {
        std::array<Handle<GameObject>, 2> trigger_side;  // the trigger's object, the Rigidbody's it rides on
        std::array<Handle<GameObject>, 2> body_side;     // the touching collider's object, the body's object
        Handle<GameObject> trigger_object;
        Handle<GameObject> body_object;
        GameObject* trigger_raw = nullptr;
        GameObject* body_raw = nullptr;
    };
    struct CollisionDelivery {
        std::array<Handle<GameObject>, 2> recipients;
        Handle<GameObject> other;
        Collision collision;
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct KeyedPair {
        PairKey key;
        TriggerPair pair;
    };
    struct Inside {
        PairKey key;
        PhysicsBody* trigger;
        PhysicsBody* body;
        int child;
    };
    struct Deepest;
    struct Reported {
        const btCollisionObject* object = nullptr;
        Handle<GameObject> as;
        std::uint64_t id = 0;  // one per `as`
    };
    struct ReportedContact;
    void note_reported_contact(const btPersistentManifold& m, PhysicsBody* b0, PhysicsBody* b1);

    PhysicsBody* body_of(const btCollisionObject* object) const;
    Rigidbody* owning_rigidbody(const Collider& c) const;
    PhysicsBody& new_body(int kind, GameObject& owner);
    void destroy_body(PhysicsBody& body);
    void drop_pairs(const PhysicsBody& body);
    void place(Collider& c);
    void detach(Collider& c);
    void rebuild(PhysicsBody& body);
    void add_to_world(PhysicsBody& body);
    void remove_from_world(PhysicsBody& body);
    void wake_touching(const btCollisionObject& object);
    void mark_structure() { structure_dirty_ = true; }

    void sync_structure();
    void sync_transforms();
    void sync_trigger_transforms();
    void write_back();
    void find_trigger_events();
    void find_collision_events();
    void deliver(const Delivery& d, GameObject* dying);
    void run_pre_step(double dt);
    void flush_exits(GameObject* dying);
    void queue_exits(const TriggerPair& pair);
    bool pair_allowed(const PhysicsBody& a, const PhysicsBody& b) const;
    // Whether a trigger reacts to this body at all (the broadphase keeps no other pairs).
    bool trigger_reacts_to(const PhysicsBody& trigger, const PhysicsBody& body) const;
    void sync_fixed(PhysicsBody& b);
    bool query_allowed(const PhysicsBody& b, std::uint32_t mask, QueryTriggers triggers, const Rigidbody* ignore) const;
    RaycastHit make_hit(const btCollisionObject* object, int child_index, glm::vec3 point, glm::vec3 normal,
                        float distance, bool ray) const;

    Scene& scene_;
    glm::vec3 gravity_ = kDefaultGravity;
    std::array<std::uint32_t, 32> layer_masks_;

    // Bullet, in the order it must be built (and the reverse of freeing).
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btGhostPairCallback> ghost_pairs_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<PairFilter> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    // Creation order, so everything reported comes in the same order every run.
    // In creation order, so by id. A destroyed body leaves a null slot until
    // half are holes: a scene of thousands of colliders goes in linear time.
    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<std::uint64_t> body_ids_;  // bodies_[i]'s id, holes too
    std::size_t body_holes_ = 0;
    void compact_bodies();
    // The moving bodies and the triggers apart, in the same order: each step
    // walks these, not the thousands of static colliders.
    std::vector<PhysicsBody*> rigids_;
    std::vector<PhysicsBody*> triggers_;
    // Static bodies by their object, for the objects the scene says moved.
    std::unordered_multimap<const GameObject*, PhysicsBody*> fixed_by_owner_;
    std::vector<GameObject*> moved_;
    std::uint64_t next_body_id_ = 1;
    std::vector<Collider*> pending_placement_;
    bool structure_dirty_ = false;
    bool refilter_all_ = false;

    // Sorted by (trigger body id, other body id) and by (lower id, higher id).
    std::vector<KeyedPair> trigger_pairs_;
    std::vector<PairKey> touching_;
    std::vector<Delivery> pending_exits_;
    // Working lists of the step, kept for their storage.
    std::vector<KeyedPair> next_pairs_;
    std::vector<Inside> inside_;
    std::vector<PhysicsBody*> candidates_;
    std::vector<Delivery> trigger_events_;
    std::vector<CollisionDelivery> collision_events_;
    std::vector<Deepest> contacts_;
    std::vector<PairKey> still_touching_;
    std::vector<Reported> reported_;
    std::uint64_t next_reported_id_ = 1;
    std::vector<ReportedContact> reported_contacts_;
    std::vector<PairKey> reported_touching_;
    std::vector<PairKey> reported_still_;
    std::vector<std::pair<int, PhysicsBody*>> written_back_;
    std::vector<int> hook_ids_;
    struct RayHitRecord {
        float fraction;
        const btCollisionObject* object;
        glm::vec3 normal;
        int child;
    };
    std::vector<RayHitRecord> ray_hits_;
    bool tearing_down_ = false;
    bool in_bullet_step_ = false;

    std::vector<std::pair<int, StepHook>> pre_step_;
    int next_hook_id_ = 1;
    std::uint64_t steps_ = 0;
    int fine_step_wanted_ = 0;

    // What raycast_all_except_static walks: each body in the world with its
    // broadphase box and layer side by side, so a ray passes most of them
    // without touching the body. Made again when a body joins or leaves.
    struct RayCandidate {
        const btBroadphaseProxy* proxy = nullptr;
        const PhysicsBody* body = nullptr;
        std::uint32_t layer_bit = 0;
    };
    std::vector<RayCandidate> ray_rigids_, ray_triggers_;
    std::uint64_t world_epoch_ = 0;  // bumped as a body joins or leaves Bullet's world
    std::uint64_t ray_epoch_ = ~std::uint64_t{0};
    void refresh_ray_candidates();

    struct MeshCacheEntry {
        std::weak_ptr<const MeshData> source;
        std::weak_ptr<TriangleMesh> built;
        std::shared_future<std::shared_ptr<TriangleMesh>> building;  // on a worker, until taken
    };
    std::unordered_map<const MeshData*, MeshCacheEntry> mesh_cache_;
};

}  // namespace talmesa
