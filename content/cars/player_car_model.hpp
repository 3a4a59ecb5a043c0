#pragma once
// The player's car as meshes: a boxy, friendly 4.3 m saloon with
// a clear cabin, round wheel arches and lights that glow. Paint and glass are
// separate meshes so their materials (paint colour, window tint) can change;
// the hinged parts (doors, bonnet, boot) are built in their hinge's frame as
// it stands when the part is closed.
//
// The car's frame: origin on the centre line, kOriginHeight above the ground
// at the usual ride height; +z forward, +x to the right, y up.
#include <array>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.hpp"

namespace talmesa::player_car {

inline constexpr float kLength = 4.3f;
inline constexpr float kWidth = 1.8f;
inline constexpr float kOriginHeight = 0.5f;

inline constexpr float kWheelRadius = 0.33f;
inline constexpr float kWheelWidth = 0.22f;
inline constexpr float kTrackHalf = 0.76f;    // wheel centres either side of the centre line
inline constexpr float kFrontAxleZ = 1.33f;
inline constexpr float kRearAxleZ = -1.30f;

inline constexpr int kWheelSets = 5;
inline constexpr int kSpoilers = 3;

// The hinged doors, in the order make_player_car names them.
enum class DoorId { front_left, front_right, back_left, back_right };
inline constexpr std::array<DoorId, 4> kDoors{DoorId::front_left, DoorId::front_right, DoorId::back_left,
                                              DoorId::back_right};

// Where each hinge sits in the car's frame.
glm::vec3 door_hinge(DoorId door);
glm::vec3 bonnet_hinge();
glm::vec3 boot_hinge();

// The local Euler angles (degrees) each part is modelled closed at, and open at.
inline constexpr glm::vec3 kDoorClosed{-90.0f, 0.0f, 0.0f};
glm::vec3 door_open_euler(DoorId door);  // right doors swing out to the right, left ones to the left
inline constexpr glm::vec3 kBonnetClosed{0.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kBonnetOpen{-50.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kBootClosed{0.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kBootOpen{70.0f, 0.0f, 0.0f};

// Wheel centre in the car's frame at the usual ride height.
glm::vec3 wheel_centre(bool front, bool right);

struct PartMeshes {
    MeshData paint;  // white vertex colours: the paint material gives the colour
    MeshData glass;  // likewise for the window tint
    MeshData trim;   // own colours: rubber, plastic, chrome, interior
};

struct Meshes {
    PartMeshes body;              // the fixed shell, cabin and interior
    MeshData head_lights;         // glowing parts, their own colours
    MeshData brake_lights;
    PartMeshes bonnet;            // bonnet hinge frame
    PartMeshes boot;              // boot hinge frame
    std::array<PartMeshes, 4> doors;  // by DoorId, each in its hinge frame turned to kDoorClosed
    // Per rim design: [0] a right-hand wheel (rim facing +x), [1] a left-hand one.
    // Centred on the axle, which runs along x.
    std::array<std::array<MeshData, 2>, kWheelSets> wheels;
    std::array<PartMeshes, kSpoilers> spoilers;  // boot hinge frame: they lift with the boot
};

Meshes build_meshes();

}  // namespace talmesa::player_car
