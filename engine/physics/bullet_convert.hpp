#pragma once
// glm <-> Bullet. The renderer's world is left-handed, but that is a matter of
// how the picture is projected: positions and rotations are the same numbers
// on both sides, so everything maps straight across.
#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace talmesa {

inline btVector3 to_bt(glm::vec3 v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 to_glm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }

inline btQuaternion to_bt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat to_glm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

inline btTransform to_bt(glm::vec3 position, const glm::quat& rotation) {
    return btTransform(to_bt(rotation), to_bt(position));
}
inline glm::vec3 position_of(const btTransform& t) { return to_glm(t.getOrigin()); }
inline glm::quat rotation_of(const btTransform& t) { return to_glm(t.getRotation()); }

}  // namespace talmesa
