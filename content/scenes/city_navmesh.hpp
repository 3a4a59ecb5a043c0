#pragma once
// Where people may walk in the city, as a navigation mesh: pavements,
// squares, park walks and the promenade are the first area, zebra crossings
// the second. Roads between crossings, lawns, the beach and the sea are not
// walked at all (left out of the mesh), and buildings and street furniture
// are holes in it.
//
// The mesh is baked into content/data/city_navmesh.bin by talmesa_navbake
// (scripts/bake_navmesh), with the hash of what it was built from, so a
// changed city shows up as a stale bake.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/nav/nav_build.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace talmesa {

struct CityLayout;
class Log;

inline constexpr std::uint8_t kNavAreaWalk = 1;
inline constexpr std::uint8_t kNavAreaCrossing = 2;
inline constexpr std::uint16_t kNavWalkMask = nav_area_flag(kNavAreaWalk);
inline constexpr std::uint16_t kNavPedestrianMask = nav_area_flag(kNavAreaWalk) | nav_area_flag(kNavAreaCrossing);

NavBuildSettings city_nav_settings();
NavInput city_nav_input(const CityLayout& layout);
std::uint64_t city_nav_hash(const CityLayout& layout);

std::filesystem::path city_navmesh_path();  // city_data_dir() / "city_navmesh.bin"

// The baked mesh, loaded once per run and shared by every load of the city;
// null (and a log line naming the file) when it is missing or damaged.
std::shared_ptr<NavMesh> shared_city_navmesh(Log& log);
// Reads that mesh now, on the calling thread, for a later shared_city_navmesh;
// the start does it beside its other loading.
void preload_city_navmesh();

}  // namespace talmesa
