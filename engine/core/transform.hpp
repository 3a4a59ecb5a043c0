#pragma once
// Position, rotation and scale of a scene object, local to its parent, with
// the world values derived. Euler angles are in degrees and follow the usual
// game convention: yaw about Y, then pitch about X, then roll about Z
// (rotation = Ry * Rx * Rz), each read back in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace talmesa {

class GameObject;

glm::quat quat_from_euler_degrees(glm::vec3 euler);
glm::vec3 euler_degrees_from_quat(const glm::quat& q);
// Turns `from` toward `to` by at most `max_degrees` along the shortest way.
glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees);
// The angle between two rotations, in degrees.
float angle_between(const glm::quat& a, const glm::quat& b);

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    glm::vec3 local_position() const { return local_position_; }
    glm::quat local_rotation() const { return local_rotation_; }
    glm::vec3 local_scale() const { return local_scale_; }
    glm::vec3 local_euler_angles() const { return euler_degrees_from_quat(local_rotation_); }
    void set_local_position(glm::vec3 p);
    void set_local_rotation(glm::quat q);
    void set_local_scale(glm::vec3 s);
    void set_local_euler_angles(glm::vec3 degrees) { set_local_rotation(quat_from_euler_degrees(degrees)); }
    // For writing a whole tree at once (a figure's pose): these set the local
    // values without dirtying anything, and the writer ends with one
    // mark_changed() on the topmost object it wrote, so the subtree is walked
    // once per pose instead of once per joint.
    void set_local_position_unmarked(glm::vec3 p) { local_position_ = p; }
    void set_local_rotation_unmarked(glm::quat q) { local_rotation_ = glm::normalize(q); }
    void mark_changed() { mark_dirty(); }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 euler_angles() const { return euler_degrees_from_quat(rotation()); }
    glm::vec3 lossy_scale() const;
    void set_position(glm::vec3 p);
    void set_rotation(glm::quat q);
    void set_euler_angles(glm::vec3 degrees) { set_rotation(quat_from_euler_degrees(degrees)); }
    void set_position_and_rotation(glm::vec3 p, glm::quat q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    const glm::mat4& world_matrix() const;
    glm::vec3 transform_point(glm::vec3 local) const { return glm::vec3(world_matrix() * glm::vec4(local, 1.0f)); }
    glm::vec3 inverse_transform_point(glm::vec3 world) const;
    glm::vec3 transform_direction(glm::vec3 local) const { return rotation() * local; }

    // Turns so that forward points at `target`, keeping `up` as near as it can.
    void look_at(glm::vec3 target, glm::vec3 up = glm::vec3(0, 1, 0));

    GameObject& game_object() const { return owner_; }

    // Bumped whenever the world matrix may have changed: renderers and
    // physics compare it to skip untouched objects. Every change after a read
    // shows; several changes above an object with no read in between may show
    // as one (reading makes the matrix fresh, so a move can stop walking down
    // at a child that is still stale from the last one).
    std::uint64_t version() const {
        if (dirty_) (void)world_matrix();
        return version_;
    }

private:
    friend class GameObject;
    void mark_dirty();

    GameObject& owner_;
    glm::vec3 local_position_{0.0f};
    glm::quat local_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 local_scale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool dirty_ = true;
    std::uint64_t version_ = 0;
};

}  // namespace talmesa
