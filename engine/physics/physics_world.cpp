#include "engine/physics/physics_world.hpp"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "engine/core/game_object.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/triangle_mesh.hpp"

namespace talmesa {

namespace {

btTransform pose_of(const GameObject& o) { return to_bt(o.transform().position(), o.transform().rotation()); }

// Where a collider's shape sits in the world: its centre, turned with its object.
btTransform collider_pose(const BodyChild& child) {
    const Transform& t = child.object->transform();
    return to_bt(t.transform_point(child.collider->center()), t.rotation());
}

// Within a millimetre and half a degree: float noise of a city a kilometre
// across must not read as a collider moving on its body.
bool same_transform(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-6f) return false;
    return std::fabs(a.getRotation().dot(b.getRotation())) > 1.0f - 1e-5f;
}

bool is_identity(const btTransform& t) { return same_transform(t, btTransform::getIdentity()); }

btRigidBody* as_rigid(btCollisionObject* o) { return btRigidBody::upcast(o); }

// Which of a body's colliders a Bullet child index names.
const BodyChild* child_for(const PhysicsBody& b, int index) {
    if (b.compound && index >= 0)
        for (const BodyChild& c : b.children)
            if (c.shape_index == index) return &c;
    for (const BodyChild& c : b.children)
        if (c.shape_index >= 0) return &c;
    return b.children.empty() ? nullptr : &b.children.front();
}

// The GJK ray cast is exact in distance but its normal can lean a few
// degrees on a box; a box's face normal is known, so take that.
glm::vec3 box_face_normal(const PhysicsBody& b, const BodyChild& child, glm::vec3 point, glm::vec3 normal) {
    if (child.shape_index < 0) return normal;
    const btCollisionShape* shape = b.shapes[static_cast<std::size_t>(child.shape_index)].shape.get();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return normal;
    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    btTransform pose = b.object->getWorldTransform();
    if (b.compound) pose = pose * child.local;
    const btVector3 local = pose.invXform(to_bt(point));
    int axis = 0;
    btScalar best = -1;
    for (int i = 0; i < 3; ++i) {
        const btScalar r = std::fabs(local[i]) / btMax(half[i], btScalar(1e-6));
        if (r > best) {
            best = r;
            axis = i;
        }
    }
    btVector3 n(0, 0, 0);
    n[axis] = local[axis] >= 0 ? 1 : -1;
    return to_glm(pose.getBasis() * n);
}

// Index of the compound child a query result names, or -1.
int child_index_of(const btCollisionWorld::LocalShapeInfo* info) {
    // Bullet marks compound children with shape part -1; a mesh inside a
    // compound reports its triangle instead, and the child stays unknown.
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Bullet's default ray test against convex shapes is off by centimetres on
// large boxes (a long road slab); the GJK cast is exact.
constexpr unsigned kExactRays = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

template <class Allow>
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    explicit ClosestRay(Allow a) : allow(std::move(a)) { m_flags |= kExactRays; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return allow(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normal_in_world ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        child = child_index_of(r.m_localShapeInfo);
        return r.m_hitFraction;
    }
    Allow allow;
    btVector3 normal{0, 0, 0};
    int child = -1;
};

template <class Allow, class Record>
struct AllRays final : btCollisionWorld::RayResultCallback {
    AllRays(Allow a, std::vector<Record>& into) : allow(std::move(a)), hits(into) { m_flags |= kExactRays; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return allow(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        m_collisionObject = r.m_collisionObject;
        const btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({static_cast<float>(r.m_hitFraction), r.m_collisionObject, to_glm(n), child_index_of(r.m_localShapeInfo)});
        return m_closestHitFraction;  // keep going to the far end
    }
    Allow allow;
    std::vector<Record>& hits;
};

template <class Allow>
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    explicit ClosestSweep(Allow a) : allow(std::move(a)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return allow(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        // Bullet fills the "local" point with the world point for sweeps.
        point = r.m_hitPointLocal;
        normal = normal_in_world ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        child = child_index_of(r.m_localShapeInfo);
        return r.m_hitFraction;
    }
    Allow allow;
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
    int child = -1;
};

// Touching pieces of one pair: penetrating or exactly touching, not merely near
// (Bullet also reports points a little apart).
struct PairContact final : btCollisionWorld::ContactResultCallback {
    explicit PairContact(const btCollisionObject* o) : other(o) {}
    bool needsCollision(btBroadphaseProxy* /*proxy*/) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/, int index0,
                             const btCollisionObjectWrapper* /*w1*/, int /*part1*/, int index1) override {
        if (cp.getDistance() > 0) return 0;
        touching = true;
        if (cp.getDistance() < deepest) {
            deepest = cp.getDistance();
            child = w0->getCollisionObject() == other ? index0 : index1;
        }
        return 0;
    }
    const btCollisionObject* other;
    bool touching = false;
    btScalar deepest = std::numeric_limits<btScalar>::max();
    int child = -1;
};

// Whether two convex shapes, each grown by its margin as Bullet's contact
// tests grow them, touch: GJK on the cores alone (the depth of a penetration,
// which a contact test works out, is not needed). `unknown` when GJK gives up.
enum class Overlap { no, yes, unknown };

Overlap convex_overlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, r))
        return r.distance <= a->getMargin() + b->getMargin() ? Overlap::yes : Overlap::no;
    return r.status == btGjkEpaSolver2::sResults::Penetrating ? Overlap::yes : Overlap::unknown;
}

// A convex shape against the triangles of a mesh near it, in the mesh's
// space, each triangle with the mesh's margin as Bullet's contact test gives it.
struct TriangleOverlap final : btTriangleCallback {
    TriangleOverlap(const btConvexShape* s, const btTransform& t, btScalar m) : convex(s), pose(t), margin(m) {}
    void processTriangle(btVector3* tri, int /*part*/, int /*index*/) override {
        if (result == Overlap::yes) return;
        btTriangleShape triangle(tri[0], tri[1], tri[2]);
        triangle.setMargin(margin);
        const Overlap o = convex_overlap(convex, pose, &triangle, btTransform::getIdentity());
        if (o != Overlap::no) result = o;
    }
    const btConvexShape* convex;
    btTransform pose;
    btScalar margin;
    Overlap result = Overlap::no;
};

// A convex shape against one shape of a body (convex, or a mesh), each
// where it is in the world: whether they touch.
Overlap shape_overlap(const btConvexShape* convex, const btTransform& convex_pose, const btCollisionShape* shape,
                      const btTransform& pose) {
    if (shape->isConvex()) return convex_overlap(convex, convex_pose, static_cast<const btConvexShape*>(shape), pose);
    if (!shape->isConcave()) return Overlap::unknown;
    const auto* mesh = static_cast<const btConcaveShape*>(shape);
    const btTransform local = pose.inverseTimes(convex_pose);
    btVector3 lo, hi;
    convex->getAabb(local, lo, hi);
    const btVector3 extra(mesh->getMargin(), mesh->getMargin(), mesh->getMargin());
    TriangleOverlap triangles(convex, local, mesh->getMargin());
    mesh->processAllTriangles(&triangles, lo - extra, hi + extra);
    return triangles.result;
}

// How far two touching convex shapes (grown by their margins) are into each
// other, as a contact test's deepest point has it: negative, more so deeper.
bool touching_depth(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                    btScalar* distance) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.length2() < 1e-12f) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, r)) {
        *distance = r.distance - a->getMargin() - b->getMargin();
        return true;
    }
    if (!btGjkEpaSolver2::Penetration(a, ta, b, tb, guess, r)) return false;
    *distance = r.distance;
    return true;
}

// A trigger's shape against a body's: whether they touch and, for a compound,
// which part does (the one in deepest when several do; -1 for a body of one
// shape). `unknown` when that takes the full contact test: GJK gave up, or
// several parts touch and one of them is a mesh.
Overlap shapes_overlap(const btCollisionObject& trigger, const btCollisionObject& body, int* part) {
    *part = -1;
    const btCollisionShape* ts = trigger.getCollisionShape();
    const btCollisionShape* bs = body.getCollisionShape();
    if (!ts || !bs || !ts->isConvex()) return Overlap::unknown;
    const auto* convex = static_cast<const btConvexShape*>(ts);
    const btTransform& tpose = trigger.getWorldTransform();
    if (!bs->isCompound()) return shape_overlap(convex, tpose, bs, body.getWorldTransform());
    const auto* compound = static_cast<const btCompoundShape*>(bs);
    btVector3 tlo, thi;
    convex->getAabb(tpose, tlo, thi);
    int touching = 0;
    int first = -1;
    btScalar deepest = 0;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        const btTransform pose = body.getWorldTransform() * compound->getChildTransform(i);
        btVector3 lo, hi;
        child->getAabb(pose, lo, hi);
        if (!TestAabbAgainstAabb2(tlo, thi, lo, hi)) continue;
        const Overlap o = shape_overlap(convex, tpose, child, pose);
        if (o == Overlap::unknown) return Overlap::unknown;
        if (o == Overlap::no) continue;
        ++touching;
        if (touching == 1) {
            first = i;
            *part = i;
            continue;
        }
        // Several parts in it: the deepest one is named, as a contact test would.
        if (!child->isConvex() || !compound->getChildShape(first)->isConvex()) return Overlap::unknown;
        if (touching == 2) {
            const btTransform first_pose = body.getWorldTransform() * compound->getChildTransform(first);
            if (!touching_depth(convex, tpose, static_cast<const btConvexShape*>(compound->getChildShape(first)),
                                first_pose, &deepest))
                return Overlap::unknown;
        }
        btScalar d = 0;
        if (!touching_depth(convex, tpose, static_cast<const btConvexShape*>(child), pose, &d)) return Overlap::unknown;
        if (d < deepest) {
            deepest = d;
            *part = i;
        }
    }
    return touching ? Overlap::yes : Overlap::no;
}

template <class Allow>
struct OverlapContacts final : btCollisionWorld::ContactResultCallback {
    OverlapContacts(const btCollisionObject* probe, Allow a) : self(probe), allow(std::move(a)) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return allow(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/, int index0,
                             const btCollisionObjectWrapper* w1, int /*part1*/, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool first_is_probe = w0->getCollisionObject() == self;
        found.emplace_back(first_is_probe ? w1->getCollisionObject() : w0->getCollisionObject(),
                           first_is_probe ? index1 : index0);
        return 0;
    }
    const btCollisionObject* self;
    Allow allow;
    std::vector<std::pair<const btCollisionObject*, int>> found;
};

// Calls `f` on every enabled, live component of `o`, tolerating components
// added by the calls themselves.
template <class F>
void for_each_listener(GameObject& o, F&& f) {
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (c->destroy_pending() || !c->enabled()) continue;
        f(*c);
    }
}

}  // namespace

// Pairs the broadphase should keep. Bodies that cannot move never meet each
// other, layers follow the matrix, and a trigger keeps exactly the pairs it
// reacts to (the world tests those itself; Bullet's own narrow phase never
// sees a trigger, see near_callback). The kits' own objects keep Bullet's group
// and mask rule.
struct PhysicsWorld::PairFilter final : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsBody* a = world.body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PhysicsBody* b = world.body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (a && b) {
            if (a->kind == BodyKind::trigger) return world.trigger_reacts_to(*a, *b);
            if (b->kind == BodyKind::trigger) return world.trigger_reacts_to(*b, *a);
            return world.pair_allowed(*a, *b);
        }
        if ((a && a->kind == BodyKind::trigger) || (b && b->kind == BodyKind::trigger)) return false;
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    const PhysicsWorld& world;
};

namespace {
// How far past a moving body's box the broadphase's box for it reaches.
constexpr btScalar kBroadphaseMargin = 0.3f;      // metres all round
constexpr btScalar kBroadphasePrediction = 0.5f;  // of the half size, ahead

// Bullet's narrow phase for the pairs the broadphase keeps, leaving out the
// trigger pairs: the world tests those itself, and Bullet keeps no contact
// manifolds for them. (Only the broadphase's pass goes through here; a
// contact test the world asks for runs in full.)
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    for (const btBroadphaseProxy* proxy : {pair.m_pProxy0, pair.m_pProxy1}) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* body = static_cast<const PhysicsBody*>(object->getUserPointer());
        if (body && body->kind == BodyKind::trigger) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    layer_masks_.fill(kAllLayers);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    dispatcher_->setNearCallback(near_callback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    // Walkers, traffic and their sensors move a little every step. The
    // broadphase refits one (and looks for its new neighbours) only when it
    // leaves a box a fair bit larger than itself, stretched the way it goes;
    // at Bullet's 5 cm a walker was refitted every other step. Triggers and
    // rays still test the exact boxes and shapes, so nothing is heard early.
    gDbvtMargin = kBroadphaseMargin;
    static_cast<btDbvtBroadphase*>(broadphase_.get())->setVelocityPrediction(kBroadphasePrediction);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter_ = std::make_unique<PairFilter>(*this);
    ghost_pairs_ = std::make_unique<btGhostPairCallback>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Each trigger's ghost object hears the broadphase's pairs that involve it.
    broadphase_->getOverlappingPairCache()->setInternalGhostPairCallback(ghost_pairs_.get());
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(to_bt(gravity_));
    // Static scenery is refreshed when it moves, not every step.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components leave before their scene's systems go, so this is a safety
    // net: Bullet's world lets go of our objects before they are freed, and
    // goes before the dispatcher and broadphase it uses.
    for (auto& b : bodies_) {
        if (!b) continue;
        remove_from_world(*b);
        if (b->kind == BodyKind::rigid && b->rigidbody) {
            b->rigidbody->record_ = nullptr;
            b->rigidbody->world_ = nullptr;
        }
        for (BodyChild& c : b->children) {
            c.collider->body_ = nullptr;
            c.collider->world_ = nullptr;
        }
    }
    for (Collider* c : pending_placement_) c->world_ = nullptr;
    for (auto& b : bodies_)
        if (b && b->object) b->object->setUserPointer(nullptr);
    rigids_.clear();
    triggers_.clear();
    fixed_by_owner_.clear();
    bodies_.clear();
    body_ids_.clear();
    body_holes_ = 0;
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    ghost_pairs_.reset();
    filter_.reset();
    dispatcher_.reset();
    config_.reset();
}

// --- settings ---

void PhysicsWorld::set_gravity(glm::vec3 gravity) {
    gravity_ = gravity;
    world_->setGravity(to_bt(gravity));
    // Bullet only tells awake bodies; sleeping ones would wake with the old pull.
    for (auto& b : bodies_)
        if (b && b->kind == BodyKind::rigid && b->rigidbody->use_gravity()) {
            b->rigidbody->body_->setGravity(to_bt(gravity));
            b->rigidbody->body_->activate(true);
        }
}

void PhysicsWorld::set_layers_collide(int a, int b, bool collide) {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
    const std::uint32_t bit_a = 1u << a, bit_b = 1u << b;
    if (collide) {
        layer_masks_[a] |= bit_b;
        layer_masks_[b] |= bit_a;
    } else {
        layer_masks_[a] &= ~bit_b;
        layer_masks_[b] &= ~bit_a;
    }
    // Existing pairs were let through under the old matrix.
    refilter_all_ = true;
    mark_structure();
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    assert(a >= 0 && a < 32 && b >= 0 && b < 32);
    return (layer_masks_[a] >> b) & 1u;
}

// --- lookups ---

// Our Bullet objects point back at their record; the kits' own have no user pointer.
PhysicsBody* PhysicsWorld::body_of(const btCollisionObject* object) const {
    return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

GameObject* PhysicsWorld::game_object_of(const btCollisionObject* object) const {
    const PhysicsBody* b = body_of(object);
    return b ? b->owner : nullptr;
}

Rigidbody* PhysicsWorld::rigidbody_of(const btCollisionObject* object) const {
    const PhysicsBody* b = body_of(object);
    return b && b->kind == BodyKind::rigid ? b->rigidbody : nullptr;
}

Rigidbody* PhysicsWorld::owning_rigidbody(const Collider& c) const {
    for (const GameObject* o = &c.game_object(); o; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_ && rb->world_ == this) return rb;
    return nullptr;
}

bool PhysicsWorld::pair_allowed(const PhysicsBody& a, const PhysicsBody& b) const {
    if (&a == &b || a.kind == BodyKind::trigger || b.kind == BodyKind::trigger) return false;
    if (!a.has_shape || !b.has_shape) return false;
    if (!a.dynamic && !b.dynamic) return false;
    return layers_collide(a.layer, b.layer);
}

bool PhysicsWorld::trigger_reacts_to(const PhysicsBody& t, const PhysicsBody& b) const {
    if (b.kind == BodyKind::trigger || !b.has_shape || !t.has_shape) return false;
    if (!layers_collide(t.layer, b.layer)) return false;
    // Scenery only matters to a trigger that moves with a body; never its own body.
    if (b.kind == BodyKind::fixed && !t.rigidbody) return false;
    if (b.kind == BodyKind::rigid && b.rigidbody == t.rigidbody) return false;
    return true;
}

bool PhysicsWorld::query_allowed(const PhysicsBody& b, std::uint32_t mask, QueryTriggers triggers,
                                 const Rigidbody* ignore) const {
    if (!b.in_world || !b.has_shape) return false;
    if (b.kind == BodyKind::trigger && triggers == QueryTriggers::ignore) return false;
    if (ignore && b.rigidbody == ignore) return false;
    return (mask >> b.layer) & 1u;
}

std::shared_ptr<TriangleMesh> PhysicsWorld::shared_triangle_mesh(const std::shared_ptr<const MeshData>& mesh) {
    assert(mesh);
    if (auto it = mesh_cache_.find(mesh.get()); it != mesh_cache_.end()) {
        MeshCacheEntry& e = it->second;
        if (e.source.lock() == mesh) {
            if (e.building.valid()) {
                std::shared_ptr<TriangleMesh> built = e.building.get();
                e.building = {};
                e.built = built;
                return built;
            }
            if (auto built = e.built.lock()) return built;
        }
    }
    // A miss: forget entries whose mesh or data are gone before adding this one.
    std::erase_if(mesh_cache_, [](const auto& e) {
        return e.second.source.expired() || (e.second.built.expired() && !e.second.building.valid());
    });
    auto built = build_triangle_mesh(*mesh);
    mesh_cache_[mesh.get()] = {mesh, built};
    return built;
}

// --- bodies coming and going ---

PhysicsBody& PhysicsWorld::new_body(int kind, GameObject& owner) {
    auto owned = std::make_unique<PhysicsBody>();
    owned->id = next_body_id_++;
    owned->kind = static_cast<BodyKind>(kind);
    owned->owner = &owner;
    PhysicsBody& b = *owned;
    bodies_.push_back(std::move(owned));
    body_ids_.push_back(b.id);
    // Ids only grow, so these stay in creation order too.
    if (b.kind == BodyKind::rigid) rigids_.push_back(&b);
    if (b.kind == BodyKind::trigger) triggers_.push_back(&b);
    if (b.kind == BodyKind::fixed) {
        fixed_by_owner_.emplace(&owner, &b);
        owner.watch_moves(true);
    }
    return b;
}

void PhysicsWorld::prepare_triangle_mesh(const std::shared_ptr<const MeshData>& mesh) {
    // Below this a tree builds in well under a millisecond: not worth a thread.
    constexpr std::size_t kWorthAThread = 20000;
    if (!mesh || mesh->indices.size() / 3 < kWorthAThread) return;
    if (auto it = mesh_cache_.find(mesh.get()); it != mesh_cache_.end() && it->second.source.lock() == mesh &&
                                                (it->second.building.valid() || !it->second.built.expired()))
        return;
    MeshCacheEntry& e = mesh_cache_[mesh.get()];
    e.source = mesh;
    e.built.reset();
    // The task holds the data: it outlives whatever drops the mesh meanwhile.
    e.building = std::async(std::launch::async, [mesh] { return build_triangle_mesh(*mesh); }).share();
}

void PhysicsWorld::add_collider(Collider& c) {
    c.prepare_shape(*this);
    if (!c.placement_pending_) {
        c.placement_pending_ = true;
        pending_placement_.push_back(&c);
    }
    mark_structure();
}

void PhysicsWorld::remove_collider(Collider& c) {
    if (c.placement_pending_) {
        std::erase(pending_placement_, &c);
        c.placement_pending_ = false;
    }
    detach(c);
}

void PhysicsWorld::collider_changed(Collider& c) { add_collider(c); }

void PhysicsWorld::add_rigidbody(Rigidbody& rb) {
    assert(!rb.record_);
    PhysicsBody& b = new_body(static_cast<int>(BodyKind::rigid), rb.game_object());
    b.rigidbody = &rb;
    b.object = rb.body_.get();
    b.object->setUserPointer(&b);
    rb.record_ = &b;
    // Colliders below it join it (or their nearer Rigidbody) at the next sync.
    for (Collider* c : rb.game_object().get_components_in_children<Collider>())
        if (c->world_ == this) add_collider(*c);
    mark_structure();
}

void PhysicsWorld::remove_rigidbody(Rigidbody& rb) {
    PhysicsBody* b = rb.record_;
    if (!b) return;
    // Its colliders become static or join a Rigidbody further up.
    for (BodyChild& child : b->children) {
        child.collider->body_ = nullptr;
        add_collider(*child.collider);
    }
    b->children.clear();
    for (auto& other : bodies_)
        if (other && other->kind == BodyKind::trigger && other->rigidbody == &rb) {
            other->rigidbody = nullptr;
            add_collider(*other->children.front().collider);
        }
    destroy_body(*b);
    rb.body_->setCollisionShape(rb.empty_shape_.get());
    rb.record_ = nullptr;
}

void PhysicsWorld::rigidbody_changed(Rigidbody& rb) {
    if (!rb.record_) return;
    rb.record_->shape_dirty = true;
    mark_structure();
}

void PhysicsWorld::destroy_body(PhysicsBody& body) {
    remove_from_world(body);
    drop_pairs(body);
    body.object->setUserPointer(nullptr);
    if (body.kind == BodyKind::rigid) std::erase(rigids_, &body);
    if (body.kind == BodyKind::trigger) std::erase(triggers_, &body);
    if (body.kind == BodyKind::fixed) {
        auto [lo, hi] = fixed_by_owner_.equal_range(body.owner);
        for (auto it = lo; it != hi; ++it)
            if (it->second == &body) {
                fixed_by_owner_.erase(it);
                break;
            }
        body.owner->watch_moves(false);
    }
    for (BodyChild& c : body.children)
        if (c.collider->body_ == &body) c.collider->body_ = nullptr;
    const auto at = std::lower_bound(body_ids_.begin(), body_ids_.end(), body.id);
    const auto i = static_cast<std::size_t>(at - body_ids_.begin());
    if (at == body_ids_.end() || *at != body.id || bodies_[i].get() != &body) return;
    bodies_[i].reset();
    if (++body_holes_ * 2 > bodies_.size()) compact_bodies();
}

void PhysicsWorld::compact_bodies() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!bodies_[i]) continue;
        bodies_[kept] = std::move(bodies_[i]);
        body_ids_[kept] = body_ids_[i];
        ++kept;
    }
    bodies_.resize(kept);
    body_ids_.resize(kept);
    body_holes_ = 0;
}

void PhysicsWorld::drop_pairs(const PhysicsBody& body) {
    std::erase_if(trigger_pairs_, [&](const KeyedPair& p) {
        if (p.key.first != body.id && p.key.second != body.id) return false;
        queue_exits(p.pair);
        return true;
    });
    std::erase_if(touching_, [&](const PairKey& k) { return k.first == body.id || k.second == body.id; });
}

void PhysicsWorld::detach(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b) return;
    c.body_ = nullptr;
    if (b->kind == BodyKind::rigid) {
        std::erase_if(b->children, [&](const BodyChild& child) { return child.collider == &c; });
        b->shape_dirty = true;
        mark_structure();
    } else {
        destroy_body(*b);
    }
}

void PhysicsWorld::place(Collider& c) {
    Rigidbody* rb = owning_rigidbody(c);
    PhysicsBody* current = c.body_;
    if (c.is_trigger()) {
        if (current && current->kind == BodyKind::trigger) {
            // Same trigger, new shape or a new body to ride: keep who is inside.
            current->rigidbody = rb;
            current->shape_dirty = true;
            return;
        }
        detach(c);
        PhysicsBody& b = new_body(static_cast<int>(BodyKind::trigger), c.game_object());
        auto* ghost = new btGhostObject();
        ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b.owned.reset(ghost);
        b.object = ghost;
        b.rigidbody = rb;
        b.children.push_back({&c, &c.game_object()});
        ghost->setUserPointer(&b);
        c.body_ = &b;
        return;
    }
    if (rb) {
        PhysicsBody* target = rb->record_;
        if (current != target) {
            detach(c);
            target->children.push_back({&c, &c.game_object()});
            c.body_ = target;
        }
        target->shape_dirty = true;
        return;
    }
    if (current && current->kind == BodyKind::fixed) {
        current->shape_dirty = true;
        return;
    }
    detach(c);
    PhysicsBody& b = new_body(static_cast<int>(BodyKind::fixed), c.game_object());
    auto* fixed = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr, btVector3(0, 0, 0)));
    b.owned.reset(fixed);
    b.object = fixed;
    b.children.push_back({&c, &c.game_object()});
    fixed->setUserPointer(&b);
    c.body_ = &b;
}

void PhysicsWorld::rebuild(PhysicsBody& b) {
    b.shape_dirty = false;
    remove_from_world(b);
    b.has_shape = false;
    GameObject& owner = *b.owner;

    std::vector<ColliderShape> shapes;
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = nullptr;
    if (b.kind != BodyKind::rigid) {
        BodyChild& child = b.children.front();
        const Transform& t = child.object->transform();
        const glm::vec3 scale = t.lossy_scale();
        ColliderShape s = child.collider->make_shape(scale, *this);
        b.offset = btTransform(btQuaternion::getIdentity(), to_bt(child.collider->center() * scale));
        child.version = t.version();
        child.shape_index = s.shape ? 0 : -1;
        shape = s.shape.get();
        if (s.shape) shapes.push_back(std::move(s));
    } else {
        Rigidbody& rb = *b.rigidbody;
        b.offset = btTransform(btQuaternion::getIdentity(), to_bt(rb.center_of_mass() * owner.transform().lossy_scale()));
        const btTransform to_body = (pose_of(owner) * b.offset).inverse();
        for (BodyChild& child : b.children) {
            child.version = child.object->transform().version();
            child.local = to_body * collider_pose(child);
            child.shape_index = -1;
            ColliderShape s = child.collider->make_shape(child.object->transform().lossy_scale(), *this);
            if (!s.shape) continue;
            child.shape_index = static_cast<int>(shapes.size());
            shapes.push_back(std::move(s));
        }
        const BodyChild* only = shapes.size() == 1 ? child_for(b, 0) : nullptr;
        if (only && is_identity(only->local)) {
            shape = shapes.front().shape.get();
        } else if (!shapes.empty()) {
            compound = std::make_unique<btCompoundShape>(true, static_cast<int>(shapes.size()));
            for (const BodyChild& child : b.children)
                if (child.shape_index >= 0)
                    compound->addChildShape(child.local, shapes[static_cast<std::size_t>(child.shape_index)].shape.get());
            shape = compound.get();
        } else {
            shape = rb.empty_shape_.get();
        }
    }
    // The new shape goes on before the old one is freed.
    b.object->setCollisionShape(shape);
    b.shapes = std::move(shapes);
    b.compound = std::move(compound);
    b.has_shape = !b.shapes.empty();

    if (!b.children.empty()) {
        const Collider& first = *b.children.front().collider;
        b.object->setFriction(first.friction());
        b.object->setRestitution(first.restitution());
    }
    const btTransform pose = pose_of(owner) * b.offset;
    b.object->setWorldTransform(pose);
    b.object->setInterpolationWorldTransform(pose);
    b.owner_version = owner.transform().version();
    if (b.kind == BodyKind::rigid) {
        b.rigidbody->apply_settings(gravity_);
    } else if (!b.has_shape) {
        return;  // nothing to collide with: stays out of the world until it changes
    }
    add_to_world(b);
}

void PhysicsWorld::add_to_world(PhysicsBody& b) {
    if (b.in_world) return;
    b.layer = b.owner->layer();
    const int group = static_cast<int>(1u << b.layer);
    const int mask = static_cast<int>(layer_masks_[static_cast<std::size_t>(b.layer)]);
    b.dynamic = b.kind == BodyKind::rigid && !b.rigidbody->is_kinematic();
    if (b.kind == BodyKind::trigger) {
        world_->addCollisionObject(b.object, group, mask);
        // Moved by us when its object moves; Bullet need not refresh it.
        b.object->forceActivationState(ISLAND_SLEEPING);
    } else {
        world_->addRigidBody(as_rigid(b.object), group, mask);
        if (b.kind == BodyKind::fixed) {
            // Static scenery "asleep" so resting bodies on it are not re-tested every step.
            b.object->forceActivationState(ISLAND_SLEEPING);
        } else {
            // Per-body gravity only holds once the body is in the world.
            Rigidbody& rb = *b.rigidbody;
            rb.body_->setGravity(rb.use_gravity() ? to_bt(gravity_) : btVector3(0, 0, 0));
        }
    }
    b.in_world = true;
    ++world_epoch_;
}

void PhysicsWorld::remove_from_world(PhysicsBody& b) {
    if (!b.in_world) return;
    if (b.kind == BodyKind::trigger) {
        world_->removeCollisionObject(b.object);
    } else {
        // Whatever slept on it must not hang in the air once it is gone.
        wake_touching(*b.object);
        world_->removeRigidBody(as_rigid(b.object));
    }
    b.in_world = false;
    ++world_epoch_;
}

void PhysicsWorld::refresh_ray_candidates() {
    if (ray_epoch_ == world_epoch_) return;
    ray_epoch_ = world_epoch_;
    auto fill = [](std::vector<RayCandidate>& out, const std::vector<PhysicsBody*>& bodies) {
        out.clear();
        for (const PhysicsBody* b : bodies) {
            const btBroadphaseProxy* proxy = b->in_world ? b->object->getBroadphaseHandle() : nullptr;
            if (proxy) out.push_back({proxy, b, 1u << b->layer});
        }
    };
    fill(ray_rigids_, rigids_);
    fill(ray_triggers_, triggers_);
}

void PhysicsWorld::wake_touching(const btCollisionObject& object) {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == &object ? m->getBody1()
                                         : m->getBody1() == &object ? m->getBody0()
                                                                    : nullptr;
        if (other) const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// --- the step ---

void PhysicsWorld::sync_structure() {
    if (!structure_dirty_ || in_bullet_step_) return;
    structure_dirty_ = false;
    if (refilter_all_) {
        refilter_all_ = false;
        for (auto& b : bodies_)
            if (b && b->in_world) {
                remove_from_world(*b);
                add_to_world(*b);
            }
        // What held a sleeping body up may no longer touch it.
        for (auto& b : bodies_)
            if (b && b->in_world && b->dynamic) b->object->activate(true);
    }
    auto pending = std::move(pending_placement_);
    pending_placement_.clear();
    for (Collider* c : pending) c->placement_pending_ = false;
    for (Collider* c : pending) place(*c);
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i] && bodies_[i]->shape_dirty) rebuild(*bodies_[i]);
}

void PhysicsWorld::sync_transforms() {
    auto relayer = [&](PhysicsBody& b) {
        if (b.owner->layer() == b.layer) return;
        remove_from_world(b);
        add_to_world(b);
        if (b.dynamic) b.object->activate(true);
    };
    for (std::size_t i = 0; i < rigids_.size(); ++i) {
        PhysicsBody& b = *rigids_[i];
        if (!b.in_world) continue;
        GameObject& owner = *b.owner;
        relayer(b);
        if (b.has_shape) {
            // A collider moved on its own relative to the body: build the shape again.
            btTransform to_body;
            bool have_frame = false;
            for (BodyChild& child : b.children) {
                if (child.object == &owner || child.object->transform().version() == child.version) continue;
                child.version = child.object->transform().version();
                if (!have_frame) {
                    to_body = (pose_of(owner) * b.offset).inverse();
                    have_frame = true;
                }
                if (!same_transform(to_body * collider_pose(child), child.local)) b.shape_dirty = true;
            }
            if (b.shape_dirty) {
                rebuild(b);
                continue;
            }
        }
        const std::uint64_t version = owner.transform().version();
        if (version == b.owner_version) continue;
        b.owner_version = version;
        const btTransform pose = pose_of(owner) * b.offset;
        b.object->setWorldTransform(pose);
        // A body whose place went out of range (a NaN from a blow-up) was taken
        // out of the simulation by Bullet for good; put somewhere real, it is back.
        const btVector3& at = pose.getOrigin();
        if (b.object->getActivationState() == DISABLE_SIMULATION && std::isfinite(at.x()) && std::isfinite(at.y()) &&
            std::isfinite(at.z()))
            b.object->forceActivationState(b.dynamic ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        if (!b.dynamic) continue;  // Bullet takes a kinematic body's velocity from the move
        // A dynamic body was put somewhere.
        b.object->setInterpolationWorldTransform(pose);
        b.object->activate(true);
        wake_touching(*b.object);
        world_->updateSingleAabb(b.object);
    }
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
        PhysicsBody& b = *triggers_[i];
        if (!b.in_world) continue;
        relayer(b);
        const std::uint64_t version = b.owner->transform().version();
        if (version == b.owner_version) continue;
        b.owner_version = version;
        const btTransform pose = pose_of(*b.owner) * b.offset;
        b.object->setWorldTransform(pose);
        b.object->setInterpolationWorldTransform(pose);
        world_->updateSingleAabb(b.object);
    }
    // Static colliders: only those whose objects moved (or changed layer) since the last step.
    moved_.clear();
    scene_.take_moved_objects(moved_);
    for (GameObject* o : moved_) {
        auto [lo, hi] = fixed_by_owner_.equal_range(o);
        for (auto it = lo; it != hi; ++it) sync_fixed(*it->second);
    }
}

void PhysicsWorld::sync_fixed(PhysicsBody& b) {
    if (!b.in_world) return;
    if (b.owner->layer() != b.layer) {
        remove_from_world(b);
        add_to_world(b);
    }
    const std::uint64_t version = b.owner->transform().version();
    if (version == b.owner_version) return;
    b.owner_version = version;
    const btTransform pose = pose_of(*b.owner) * b.offset;
    b.object->setWorldTransform(pose);
    b.object->setInterpolationWorldTransform(pose);
    wake_touching(*b.object);
    world_->updateSingleAabb(b.object);
}

void PhysicsWorld::write_back() {
    // Parents before children: a ragdoll's bones are nested objects, and a
    // parent written after its child would carry the child off its pose.
    written_back_.clear();
    for (PhysicsBody* body : rigids_) {
        PhysicsBody& b = *body;
        if (!b.in_world || !b.dynamic) continue;
        if (!b.active_before && !b.object->isActive()) continue;
        int depth = 0;
        for (const GameObject* o = b.owner->parent(); o; o = o->parent()) ++depth;
        written_back_.emplace_back(depth, &b);
    }
    // By depth, then creation order (what a stable sort by depth gives, with no scratch buffer).
    std::sort(written_back_.begin(), written_back_.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->id < y.second->id;
    });
    for (const auto& [depth, body] : written_back_) {
        PhysicsBody& b = *body;
        const btTransform owner_pose = b.object->getWorldTransform() * b.offset.inverse();
        Transform& t = b.owner->transform();
        t.set_position_and_rotation(position_of(owner_pose), rotation_of(owner_pose));
        b.owner_version = t.version();
        // The whole tree moved with it; nothing moved relative to the body.
        for (BodyChild& child : b.children) child.version = child.object->transform().version();
        // Triggers look for bodies where they are now, not where the step began.
        world_->updateSingleAabb(b.object);
    }
}

void PhysicsWorld::sync_trigger_transforms() {
    for (PhysicsBody* body : triggers_) {
        PhysicsBody& b = *body;
        if (!b.in_world) continue;
        const std::uint64_t version = b.owner->transform().version();
        if (version == b.owner_version) continue;
        b.owner_version = version;
        const btTransform pose = pose_of(*b.owner) * b.offset;
        b.object->setWorldTransform(pose);
        b.object->setInterpolationWorldTransform(pose);
        world_->updateSingleAabb(b.object);
    }
}

void PhysicsWorld::run_pre_step(double dt) {
    if (pre_step_.empty()) return;
    // The list as it was when the pass began (hooks may add and remove hooks).
    std::vector<int> ids;
    ids.swap(hook_ids_);
    ids.clear();
    for (const auto& [id, hook] : pre_step_) ids.push_back(id);
    struct GiveBack {
        std::vector<int>& from;
        std::vector<int>& to;
        ~GiveBack() {
            if (to.capacity() < from.capacity()) to.swap(from);
        }
    } give_back{ids, hook_ids_};
    for (int id : ids) {
        auto it = std::find_if(pre_step_.begin(), pre_step_.end(), [id](const auto& h) { return h.first == id; });
        if (it == pre_step_.end()) continue;  // removed by an earlier hook
        StepHook hook = it->second;           // a hook may remove itself
        hook(dt);
    }
}

int PhysicsWorld::add_pre_step(StepHook hook) {
    const int id = next_hook_id_++;
    pre_step_.emplace_back(id, std::move(hook));
    return id;
}

void PhysicsWorld::remove_pre_step(int id) {
    std::erase_if(pre_step_, [id](const auto& h) { return h.first == id; });
}

void PhysicsWorld::fixed_step(double dt) {
    flush_exits(nullptr);
    run_pre_step(dt);
    sync_structure();
    sync_transforms();
    for (PhysicsBody* body : rigids_) {
        PhysicsBody& b = *body;
        if (!b.in_world || !b.dynamic) continue;
        const btRigidBody* r = as_rigid(b.object);
        b.velocity_before = r->getLinearVelocity();
        b.angular_before = r->getAngularVelocity();
        b.active_before = r->isActive();
    }
    in_bullet_step_ = true;
    // One step of exactly dt: the engine already runs at a fixed rate. Bullet's
    // own substeps, when they are wanted, keep a kinematic body's velocity
    // taken over the whole step.
    if (fine_steps())
        world_->stepSimulation(static_cast<btScalar>(dt), kFineSubsteps, static_cast<btScalar>(dt / kFineSubsteps));
    else
        world_->stepSimulation(static_cast<btScalar>(dt), 0);
    in_bullet_step_ = false;
    ++steps_;
    write_back();
    sync_trigger_transforms();

    // Worked out in full before anyone hears: callbacks may hide, destroy and add.
    find_trigger_events();
    find_collision_events();
    for (const Delivery& d : trigger_events_) deliver(d, nullptr);
    for (const CollisionDelivery& d : collision_events_) {
        if (!d.other) continue;
        GameObject* first = d.recipients[0].get();
        GameObject* second = d.recipients[1].get();
        if (second == first) second = nullptr;
        for (GameObject* r : {first, second})
            if (r) for_each_listener(*r, [&](Component& c) { c.on_collision_enter(d.collision); });
    }
    flush_exits(nullptr);
}

void PhysicsWorld::find_trigger_events() {
    // Triggers in creation order, each one's bodies in creation order: the
    // pairs come out sorted by key, as the pairs of the last step are.
    inside_.clear();
    for (PhysicsBody* tp : triggers_) {
        PhysicsBody& t = *tp;
        if (!t.in_world) continue;
        const btBroadphaseProxy* tproxy = t.object->getBroadphaseHandle();
        const auto* ghost = static_cast<const btGhostObject*>(t.object);
        candidates_.clear();
        const int n = ghost->getNumOverlappingObjects();
        for (int i = 0; i < n; ++i) {
            const btCollisionObject* o = ghost->getOverlappingObject(i);
            PhysicsBody* b = body_of(o);
            if (!b || !b->in_world || !trigger_reacts_to(t, *b)) continue;
            // The broadphase drops pairs that drifted apart only now and then.
            const btBroadphaseProxy* p = o->getBroadphaseHandle();
            if (!p || !TestAabbAgainstAabb2(tproxy->m_aabbMin, tproxy->m_aabbMax, p->m_aabbMin, p->m_aabbMax)) continue;
            candidates_.push_back(b);
        }
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const PhysicsBody* a, const PhysicsBody* b) { return a->id < b->id; });
        for (PhysicsBody* b : candidates_) {
            // Most pairs need only a yes or no (and a compound the part that
            // touches); the rest take the full contact test.
            int part = -1;
            const Overlap quick = shapes_overlap(*t.object, *b->object, &part);
            if (quick == Overlap::yes) inside_.push_back({PairKey{t.id, b->id}, &t, b, part});
            if (quick != Overlap::unknown) continue;
            PairContact contact(b->object);
            world_->contactPairTest(t.object, b->object, contact);
            if (contact.touching) inside_.push_back({PairKey{t.id, b->id}, &t, b, contact.child});
        }
    }

    trigger_events_.clear();
    next_pairs_.clear();
    auto add = [&](Event e, const TriggerPair& p) {
        trigger_events_.push_back({e, p.trigger_side, p.body_object, p.body_raw});
        trigger_events_.push_back({e, p.body_side, p.trigger_object, p.trigger_raw});
    };
    auto old = trigger_pairs_.begin();
    for (const Inside& in : inside_) {
        for (; old != trigger_pairs_.end() && old->key < in.key; ++old) add(Event::exit, old->pair);
        if (old != trigger_pairs_.end() && old->key == in.key) {
            add(Event::stay, old->pair);
            next_pairs_.push_back(std::move(*old));
            ++old;
            continue;
        }
        TriggerPair p;
        GameObject* trigger_object = in.trigger->children.front().object;
        const BodyChild* child = child_for(*in.body, in.child);
        p.trigger_side = {Handle<GameObject>(trigger_object),
                          Handle<GameObject>(in.trigger->rigidbody ? &in.trigger->rigidbody->game_object() : nullptr)};
        p.body_side = {Handle<GameObject>(child ? child->object : in.body->owner), Handle<GameObject>(in.body->owner)};
        p.trigger_object = trigger_object;
        p.trigger_raw = trigger_object;
        p.body_object = in.body->owner;
        p.body_raw = in.body->owner;
        add(Event::enter, p);
        next_pairs_.push_back({in.key, std::move(p)});
    }
    for (; old != trigger_pairs_.end(); ++old) add(Event::exit, old->pair);
    // The two lists swap, so neither gives its storage back.
    trigger_pairs_.swap(next_pairs_);
    next_pairs_.clear();
}

struct PhysicsWorld::ReportedContact {
    PairKey key;  // (our body's id, the listed body's owner's id)
    PhysicsBody* body = nullptr;
    std::size_t reported = 0;  // index in reported_
    btScalar distance = std::numeric_limits<btScalar>::max();
    btVector3 normal{0, 0, 0};  // along the contact, either way
    btVector3 point{0, 0, 0};   // on our body
    int child = -1;
    bool touched = false;
};

struct PhysicsWorld::Deepest {
    PairKey key;
    int manifold = 0;          // Bullet's order, to settle ties as one pass over the manifolds would
    PhysicsBody* a = nullptr;  // lower id
    PhysicsBody* b = nullptr;
    btScalar distance = std::numeric_limits<btScalar>::max();
    btVector3 normal_on_b{0, 0, 0};  // points from b towards a
    btVector3 point_a{0, 0, 0};
    btVector3 point_b{0, 0, 0};
    int child_a = -1;
    int child_b = -1;
    bool touched = false;
};

void PhysicsWorld::find_collision_events() {
    // One entry per manifold, then one per pair of bodies: sorted by key and
    // merged (a compound body has a manifold per touching child).
    contacts_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        PhysicsBody* b0 = body_of(m->getBody0());
        PhysicsBody* b1 = body_of(m->getBody1());
        if (!b0 || !b1) {
            if (!reported_.empty()) note_reported_contact(*m, b0, b1);
            continue;
        }
        if (b0->kind == BodyKind::trigger || b1->kind == BodyKind::trigger) continue;
        const bool swap = b0->id > b1->id;
        Deepest& d = contacts_.emplace_back();
        d.key = swap ? PairKey{b1->id, b0->id} : PairKey{b0->id, b1->id};
        d.manifold = i;
        d.a = swap ? b1 : b0;
        d.b = swap ? b0 : b1;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet stops a fast body a hair before it would sink in: that is a touch too.
            if (p.getDistance() <= 0 || p.getAppliedImpulse() > 0) d.touched = true;
            if (p.getDistance() >= d.distance) continue;
            d.distance = p.getDistance();
            d.normal_on_b = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
            d.point_a = swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
            d.point_b = swap ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
            d.child_a = swap ? p.m_index1 : p.m_index0;
            d.child_b = swap ? p.m_index0 : p.m_index1;
        }
    }
    std::sort(contacts_.begin(), contacts_.end(), [](const Deepest& x, const Deepest& y) {
        return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
    });
    std::size_t merged = 0;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        if (merged > 0 && contacts_[merged - 1].key == contacts_[i].key) {
            Deepest& d = contacts_[merged - 1];
            const Deepest& more = contacts_[i];
            d.touched = d.touched || more.touched;
            if (more.distance < d.distance) {
                d.distance = more.distance;
                d.normal_on_b = more.normal_on_b;
                d.point_a = more.point_a;
                d.point_b = more.point_b;
                d.child_a = more.child_a;
                d.child_b = more.child_b;
            }
            continue;
        }
        if (merged != i) contacts_[merged] = contacts_[i];
        ++merged;
    }
    contacts_.resize(merged);

    // What a body hit with: a dynamic body's velocity going into the step (the
    // solver has already stopped it), a kinematic body's from its move.
    auto velocity_at = [](const PhysicsBody& b, const btVector3& point) {
        if (b.kind != BodyKind::rigid) return btVector3(0, 0, 0);
        const btRigidBody* r = as_rigid(b.object);
        const btVector3 v = b.dynamic ? b.velocity_before : r->getLinearVelocity();
        const btVector3 w = b.dynamic ? b.angular_before : r->getAngularVelocity();
        return v + w.cross(point - r->getCenterOfMassPosition());
    };
    auto linear_velocity = [](const PhysicsBody& b) {
        if (b.kind != BodyKind::rigid) return btVector3(0, 0, 0);
        return b.dynamic ? b.velocity_before : as_rigid(b.object)->getLinearVelocity();
    };

    collision_events_.clear();
    still_touching_.clear();
    auto was = touching_.begin();
    for (const Deepest& d : contacts_) {
        const PairKey& key = d.key;
        while (was != touching_.end() && *was < key) ++was;
        if (was != touching_.end() && *was == key) {
            still_touching_.push_back(key);
            continue;
        }
        // Points a hair apart that nothing pushed on are Bullet looking ahead, not a touch yet.
        if (!d.touched) continue;
        still_touching_.push_back(key);
        const btVector3 relative = velocity_at(*d.a, d.point_a) - velocity_at(*d.b, d.point_b);
        const float speed = std::fabs(static_cast<float>(relative.dot(d.normal_on_b)));
        const BodyChild* child_a = child_for(*d.a, d.child_a);
        const BodyChild* child_b = child_for(*d.b, d.child_b);
        auto side = [&](PhysicsBody& self, const BodyChild* own, PhysicsBody& other) {
            CollisionDelivery& c = collision_events_.emplace_back();
            c.recipients = {Handle<GameObject>(own ? own->object : self.owner), Handle<GameObject>(self.owner)};
            c.other = other.owner;
            c.collision.other = other.owner;
            c.collision.other_tag = other.owner->tag();
            c.collision.other_velocity = to_glm(linear_velocity(other));
            c.collision.relative_speed = speed;
        };
        side(*d.a, child_a, *d.b);
        side(*d.b, child_b, *d.a);
    }
    touching_.swap(still_touching_);
    still_touching_.clear();

    // The kits' listed bodies against ours: told to our side only.
    if (reported_contacts_.empty() && reported_touching_.empty()) return;
    std::sort(reported_contacts_.begin(), reported_contacts_.end(),
              [](const ReportedContact& x, const ReportedContact& y) { return x.key < y.key; });
    reported_still_.clear();
    auto seen = reported_touching_.begin();
    for (std::size_t i = 0; i < reported_contacts_.size();) {
        // Every manifold of one pair (bones of one ragdoll, children of a compound) as one touch.
        std::size_t deepest = i, end = i;
        bool touched = false;
        for (; end < reported_contacts_.size() && reported_contacts_[end].key == reported_contacts_[i].key; ++end) {
            touched = touched || reported_contacts_[end].touched;
            if (reported_contacts_[end].distance < reported_contacts_[deepest].distance) deepest = end;
        }
        const ReportedContact& d = reported_contacts_[deepest];
        i = end;
        while (seen != reported_touching_.end() && *seen < d.key) ++seen;
        if (seen != reported_touching_.end() && *seen == d.key) {
            reported_still_.push_back(d.key);
            continue;
        }
        if (!touched) continue;
        reported_still_.push_back(d.key);
        const Reported& r = reported_[d.reported];
        GameObject* as = r.as.get();
        if (!as) continue;
        const btRigidBody* kit_body = btRigidBody::upcast(r.object);
        const btVector3 v = kit_body ? kit_body->getLinearVelocity() : btVector3(0, 0, 0);
        const BodyChild* child = child_for(*d.body, d.child);
        CollisionDelivery& c = collision_events_.emplace_back();
        c.recipients = {Handle<GameObject>(child ? child->object : d.body->owner), Handle<GameObject>(d.body->owner)};
        c.other = r.as;
        c.collision.other = as;
        c.collision.other_tag = as->tag();
        c.collision.other_velocity = to_glm(v);
        c.collision.relative_speed =
            std::fabs(static_cast<float>((v - velocity_at(*d.body, d.point)).dot(d.normal)));
    }
    reported_touching_.swap(reported_still_);
    reported_still_.clear();
    reported_contacts_.clear();
}

void PhysicsWorld::note_reported_contact(const btPersistentManifold& m, PhysicsBody* b0, PhysicsBody* b1) {
    if ((b0 && b1) || (!b0 && !b1)) return;
    PhysicsBody* body = b0 ? b0 : b1;
    if (body->kind == BodyKind::trigger) return;
    const bool body_first = b0 != nullptr;
    const btCollisionObject* kit = body_first ? m.getBody1() : m.getBody0();
    std::size_t r = 0;
    while (r < reported_.size() && reported_[r].object != kit) ++r;
    if (r == reported_.size()) return;
    ReportedContact& d = reported_contacts_.emplace_back();
    d.key = PairKey{body->id, reported_[r].id};
    d.body = body;
    d.reported = r;
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& p = m.getContactPoint(j);
        if (p.getDistance() <= 0 || p.getAppliedImpulse() > 0) d.touched = true;
        if (p.getDistance() >= d.distance) continue;
        d.distance = p.getDistance();
        d.normal = p.m_normalWorldOnB;
        d.point = body_first ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
        d.child = body_first ? p.m_index0 : p.m_index1;
    }
}

void PhysicsWorld::report_collisions(const btCollisionObject& object, GameObject& as) {
    for (const Reported& r : reported_)
        if (r.object == &object) return;
    std::uint64_t id = 0;
    for (const Reported& r : reported_)
        if (r.as.get() == &as) id = r.id;
    if (id == 0) id = next_reported_id_++;
    reported_.push_back({&object, Handle<GameObject>(&as), id});
}

void PhysicsWorld::stop_reporting(const btCollisionObject& object) {
    reported_.erase(std::remove_if(reported_.begin(), reported_.end(),
                                   [&](const Reported& r) { return r.object == &object; }),
                    reported_.end());
}

// --- trigger callbacks ---

void PhysicsWorld::deliver(const Delivery& d, GameObject* dying) {
    GameObject* other = d.other.get();
    if (!other && dying && d.other_raw == dying) other = dying;
    if (!other) return;
    GameObject* first = d.recipients[0].get();
    GameObject* second = d.recipients[1].get();
    if (second == first) second = nullptr;
    for (GameObject* r : {first, second}) {
        if (!r) continue;
        for_each_listener(*r, [&](Component& c) {
            switch (d.event) {
                case Event::enter: c.on_trigger_enter(*other); break;
                case Event::stay: c.on_trigger_stay(*other); break;
                case Event::exit: c.on_trigger_exit(*other); break;
            }
        });
    }
}

void PhysicsWorld::queue_exits(const TriggerPair& p) {
    pending_exits_.push_back({Event::exit, p.trigger_side, p.body_object, p.body_raw});
    pending_exits_.push_back({Event::exit, p.body_side, p.trigger_object, p.trigger_raw});
}

void PhysicsWorld::flush_exits(GameObject* dying) {
    if (tearing_down_) {
        pending_exits_.clear();
        return;
    }
    if (pending_exits_.empty()) return;
    std::vector<Delivery> list = std::move(pending_exits_);
    pending_exits_.clear();
    std::vector<Delivery> waiting;
    for (const Delivery& d : list) {
        if (!d.recipients[0] && !d.recipients[1]) continue;  // nobody left to tell
        if (d.other || (dying && d.other_raw == dying)) {
            deliver(d, dying);
        } else if (dying) {
            // Its other side goes in this same destroy pass and is still
            // readable; it is told when that object's turn comes.
            waiting.push_back(d);
        }
    }
    pending_exits_.insert(pending_exits_.begin(), waiting.begin(), waiting.end());
}

void PhysicsWorld::object_destroyed(GameObject& object) {
    // Only the scene's teardown frees objects that were never marked for
    // destruction; then nobody is left to tell.
    if (!object.destroy_pending()) tearing_down_ = true;
    flush_exits(&object);
}

// --- queries ---

RaycastHit PhysicsWorld::make_hit(const btCollisionObject* object, int child_index, glm::vec3 point, glm::vec3 normal,
                                  float distance, bool ray) const {
    RaycastHit hit;
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.bullet_object = object;
    if (const PhysicsBody* b = body_of(object)) {
        const BodyChild* child = child_for(*b, child_index);
        hit.collider = child ? child->collider : nullptr;
        hit.game_object = child ? child->object : b->owner;
        hit.rigidbody = b->kind == BodyKind::rigid ? b->rigidbody : nullptr;
        if (ray && child) hit.normal = box_face_normal(*b, *child, point, normal);
    }
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                std::uint32_t layer_mask, QueryTriggers triggers,
                                                const Rigidbody* ignore) {
    const float length = glm::length(direction);
    if (length < 1e-9f || !(max_distance > 0.0f)) return std::nullopt;
    sync_structure();
    const glm::vec3 dir = direction / length;
    const btVector3 from = to_bt(origin), to = to_bt(origin + dir * max_distance);
    auto allow = [&](const btCollisionObject* o) {
        const PhysicsBody* b = body_of(o);
        return b && query_allowed(*b, layer_mask, triggers, ignore);
    };
    ClosestRay<decltype(allow)> ray(allow);
    world_->rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    const float fraction = static_cast<float>(ray.m_closestHitFraction);
    return make_hit(ray.m_collisionObject, ray.child, origin + dir * (max_distance * fraction),
                    glm::normalize(to_glm(ray.normal)), max_distance * fraction, true);
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                  std::uint32_t layer_mask, QueryTriggers triggers,
                                                  const Rigidbody* ignore) {
    std::vector<RaycastHit> out;
    raycast_all(out, origin, direction, max_distance, layer_mask, triggers, ignore);
    return out;
}

void PhysicsWorld::raycast_all(std::vector<RaycastHit>& out, glm::vec3 origin, glm::vec3 direction,
                               float max_distance, std::uint32_t layer_mask, QueryTriggers triggers,
                               const Rigidbody* ignore) {
    out.clear();
    const float length = glm::length(direction);
    if (length < 1e-9f || !(max_distance > 0.0f)) return;
    sync_structure();
    const glm::vec3 dir = direction / length;
    auto allow = [&](const btCollisionObject* o) {
        const PhysicsBody* b = body_of(o);
        return b && query_allowed(*b, layer_mask, triggers, ignore);
    };
    ray_hits_.clear();
    AllRays<decltype(allow), RayHitRecord> rays(allow, ray_hits_);
    world_->rayTest(to_bt(origin), to_bt(origin + dir * max_distance), rays);
    // Nearest first, hits at the same distance in the order Bullet found them
    // (an insertion sort: a ray meets a few things, and it needs no scratch).
    for (std::size_t i = 1; i < ray_hits_.size(); ++i)
        for (std::size_t j = i; j > 0 && ray_hits_[j].fraction < ray_hits_[j - 1].fraction; --j)
            std::swap(ray_hits_[j], ray_hits_[j - 1]);
    for (const RayHitRecord& h : ray_hits_) {
        const float d = max_distance * h.fraction;
        out.push_back(make_hit(h.object, h.child, origin + dir * d, glm::normalize(h.normal), d, true));
    }
}

void PhysicsWorld::raycast_all_except_static(std::vector<RaycastHit>& out, glm::vec3 origin, glm::vec3 direction,
                                             float max_distance, std::uint32_t layer_mask, QueryTriggers triggers,
                                             const Rigidbody* ignore) {
    out.clear();
    const float length = glm::length(direction);
    if (length < 1e-9f || !(max_distance > 0.0f)) return;
    sync_structure();
    const glm::vec3 dir = direction / length;
    const btVector3 from = to_bt(origin), to = to_bt(origin + dir * max_distance);
    const btTransform from_pose(btQuaternion::getIdentity(), from), to_pose(btQuaternion::getIdentity(), to);
    btVector3 inverse_dir;
    for (int i = 0; i < 3; ++i) inverse_dir[i] = std::fabs(dir[i]) > 1e-12f ? 1.0f / dir[i] : BT_LARGE_FLOAT;
    const unsigned signs[3] = {inverse_dir[0] < 0.0f, inverse_dir[1] < 0.0f, inverse_dir[2] < 0.0f};
    auto allow = [](const btCollisionObject*) { return true; };
    ray_hits_.clear();
    AllRays<decltype(allow), RayHitRecord> rays(allow, ray_hits_);
    // The ray's own box first: most bodies are nowhere near it.
    btVector3 ray_lo = from, ray_hi = from;
    ray_lo.setMin(to);
    ray_hi.setMax(to);
    auto test = [&](const RayCandidate& c) {
        if (!(layer_mask & c.layer_bit)) return;
        const btBroadphaseProxy* proxy = c.proxy;
        if (!TestAabbAgainstAabb2(ray_lo, ray_hi, proxy->m_aabbMin, proxy->m_aabbMax)) return;
        const PhysicsBody& b = *c.body;
        if (!query_allowed(b, layer_mask, triggers, ignore)) return;
        const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar enter = 0.0f;
        if (!btRayAabb2(from, inverse_dir, signs, bounds, enter, 0.0f, max_distance)) return;
        btCollisionWorld::rayTestSingle(from_pose, to_pose, b.object, b.object->getCollisionShape(),
                                        b.object->getWorldTransform(), rays);
    };
    // Each body's hits in Bullet's order, then all nearest first, as raycast_all.
    refresh_ray_candidates();
    for (const RayCandidate& c : ray_rigids_) test(c);
    if (triggers == QueryTriggers::hit)
        for (const RayCandidate& c : ray_triggers_) test(c);
    for (std::size_t i = 1; i < ray_hits_.size(); ++i)
        for (std::size_t j = i; j > 0 && ray_hits_[j].fraction < ray_hits_[j - 1].fraction; --j)
            std::swap(ray_hits_[j], ray_hits_[j - 1]);
    for (const RayHitRecord& h : ray_hits_) {
        const float d = max_distance * h.fraction;
        out.push_back(make_hit(h.object, h.child, origin + dir * d, glm::normalize(h.normal), d, true));
    }
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float max_distance, std::uint32_t layer_mask,
                                                    QueryTriggers triggers, const Rigidbody* ignore) {
    const float length = glm::length(direction);
    if (length < 1e-9f || !(max_distance > 0.0f) || !(radius > 0.0f)) return std::nullopt;
    sync_structure();
    const glm::vec3 dir = direction / length;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), to_bt(origin));
    const btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * max_distance));
    auto allow = [&](const btCollisionObject* o) {
        const PhysicsBody* b = body_of(o);
        return b && query_allowed(*b, layer_mask, triggers, ignore);
    };
    ClosestSweep<decltype(allow)> sweep(allow);
    world_->convexSweepTest(&sphere, from, to, sweep);
    if (!sweep.hasHit() || !sweep.object) return std::nullopt;
    const float d = max_distance * static_cast<float>(sweep.m_closestHitFraction);
    return make_hit(sweep.object, sweep.child, to_glm(sweep.point), glm::normalize(to_glm(sweep.normal)), d, false);
}

std::vector<GameObject*> PhysicsWorld::overlap_sphere(glm::vec3 center, float radius, std::uint32_t layer_mask,
                                                      QueryTriggers triggers) {
    std::vector<GameObject*> out;
    if (!(radius > 0.0f)) return out;
    sync_structure();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
    auto allow = [&](const btCollisionObject* o) {
        const PhysicsBody* b = body_of(o);
        return b && query_allowed(*b, layer_mask, triggers, nullptr);
    };
    OverlapContacts<decltype(allow)> contacts(&probe, allow);
    world_->contactTest(&probe, contacts);
    // Each collider once, in body then collider order.
    std::vector<std::pair<std::uint64_t, const BodyChild*>> found;
    for (const auto& [object, index] : contacts.found)
        if (const PhysicsBody* b = body_of(object))
            if (const BodyChild* child = child_for(*b, index)) found.emplace_back(b->id, child);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [id, child] : found)
        if (std::find(out.begin(), out.end(), child->object) == out.end()) out.push_back(child->object);
    return out;
}

}  // namespace talmesa
