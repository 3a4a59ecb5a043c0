#pragma once
// The city's layout as data: the street network and the lanes traffic follows,
// the blocks and their buildings, parks, the shore and the sea, the places kept
// free for later (houses for sale, the realtor, rating terminals, the garage),
// and where every tree, lamp and bench stands. It is read from
// content/data/city.json (written by scripts/gen_city.py), so the map changes
// without code. All positions are metres in world space, y up; a heading of h
// degrees faces (sin h, 0, cos h).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

// An axis-aligned rectangle on the ground; x is x, y is world z.
struct Rect2 {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    bool contains(glm::vec2 p, float margin = 0.0f) const;
    // True when the interiors overlap by more than `eps` (touching is not overlapping).
    bool overlaps(const Rect2& other, float eps = 1e-3f) const;
    float distance(glm::vec2 p) const;  // 0 inside
    Rect2 inset(float m) const { return {min + glm::vec2(m), max - glm::vec2(m)}; }
};

struct CityPlace {
    glm::vec3 position{0.0f};
    float heading_deg = 0.0f;
};

struct CityHeights {
    float road = 20.0f;
    float sidewalk = 20.2f;
    float grass = 20.25f;
};

struct RoadNode {
    glm::vec2 position{0.0f};
    // Derived on load: half the junction's size along x and z (the widest
    // road crossing it in each direction).
    glm::vec2 junction_half{0.0f};
    std::vector<int> edges;  // derived: the edges meeting here
};

// A street between two junctions. Streets run along x or along z.
struct RoadEdge {
    std::string name;
    int from = 0;
    int to = 0;
    int lanes_forward = 1;   // lanes driving from `from` to `to`
    int lanes_backward = 1;  // lanes driving from `to` to `from`
    float lane_width = 3.5f;
    float sidewalk_width = 3.0f;
    Rect2 area;  // derived: the road surface between the two junctions

    float half_width() const { return 0.5f * static_cast<float>(lanes_forward + lanes_backward) * lane_width; }
};

// A zebra crossing across `edge` next to junction `node`.
struct RoadCrossing {
    int edge = 0;
    int node = 0;
    glm::vec2 center{0.0f};
    float heading_deg = 0.0f;  // along the road
    float width = 0.0f;        // across the road
    float depth = 0.0f;        // along the road
};

enum class TurnKind { straight, left, right };

// A directed lane centre line. Street lanes belong to an edge; connectors lead
// through a junction from one street lane to the next. Traffic follows
// `points` and picks one of `next` at the end.
struct Lane {
    int edge = -1;  // street lanes
    bool forward = true;
    int index = 0;  // 0 next to the centre line, the highest at the kerb
    int node = -1;  // connectors
    TurnKind turn = TurnKind::straight;
    std::vector<glm::vec2> points;
    std::vector<int> next;

    bool is_connector() const { return edge < 0; }
    float length() const;
};

// A place on a lane centre where a car may be put down, facing along the lane.
struct RoadPoint {
    glm::vec3 position{0.0f};
    float heading_deg = 0.0f;
    int lane = 0;
};

enum class BlockKind { buildings, plaza, park, promenade, verge };
enum class GroundKind { paved, grass };

struct CityBlock {
    BlockKind kind = BlockKind::buildings;
    std::string district;
    GroundKind ground = GroundKind::paved;
    Rect2 area;
    // Derived: which sides meet a road (and so carry a sidewalk and kerb),
    // in the order -x, +x, -z, +z; and the area inside the sidewalks.
    std::array<bool, 4> road_sides{};
    Rect2 interior;
};

// A flat area laid inside a block: a paved walk, a small square, a car park
// or a sports court at sidewalk height, cut out of the lawn or paving around
// it; or a flower bed, laid on the lawn and walked on like it.
enum class PathKind { walk, plaza, parking, court, bed };
std::string_view path_kind_name(PathKind kind);
std::optional<PathKind> path_kind_from_name(std::string_view name);

struct ParkPath {
    int block = 0;
    Rect2 area;
    PathKind kind = PathKind::walk;
};

enum class RoofShape { flat, gable };

// One box of a building. `size` is (width along the part's right, depth along
// its facing); `base` lifts a setback onto the part below it.
struct BuildingPart {
    glm::vec2 center{0.0f};
    glm::vec2 size{1.0f};
    float heading_deg = 0.0f;
    float base = 0.0f;
    int storeys = 1;
    RoofShape roof = RoofShape::flat;
};

// How a building's walls are divided: small windows and a front door
// (houses), windows in rows (flats, shops' upper floors), bands of glass
// between piers (offices) or a close grid of tall windows (towers).
enum class FacadeStyle { house, punched, ribbon, grid };
std::string_view facade_style_name(FacadeStyle style);
std::optional<FacadeStyle> facade_style_from_name(std::string_view name);

struct Building {
    std::string name;  // empty but for landmarks
    std::string district;
    int block = 0;
    glm::vec4 wall_color{1.0f};  // RGBA as shown on screen
    glm::vec4 roof_color{1.0f};
    glm::vec4 window_color{1.0f};
    // Shop signs, doors and canopies.
    glm::vec4 accent_color{1.0f};
    FacadeStyle facade = FacadeStyle::ribbon;
    std::vector<BuildingPart> parts;
};

// A place kept free for something the game puts there later.
struct CityLot {
    std::string id;
    std::string purpose;
    int block = 0;
    glm::vec2 center{0.0f};
    glm::vec2 size{0.0f};
    float heading_deg = 0.0f;  // the way its front faces
    Rect2 area() const { return {center - size * 0.5f, center + size * 0.5f}; }
};

// The showroom building's place, away from the streets.
struct GarageSite {
    int block = 0;
    glm::vec2 center{0.0f};
    glm::vec2 size{0.0f};
    float heading_deg = 0.0f;
    glm::vec3 car_spot{0.0f};
    float car_heading_deg = 0.0f;
    glm::vec2 entrance{0.0f};  // where its drive meets the sidewalk
    Rect2 drive;               // the paved way from the entrance to the door
};

struct Landmark {
    std::string name;
    glm::vec2 center{0.0f};
};

struct District {
    std::string name;
    Rect2 area;
};

// Traffic cones and small signs (a parking sign on a short post) fall over when run into, as bins do.
enum class PropKind { tree_round, tree_cone, tree_palm, street_light, bench, bin, hydrant, bollard, fountain, cone, sign };
inline constexpr int prop_kind_count = 11;
std::string_view prop_kind_name(PropKind kind);
std::optional<PropKind> prop_kind_from_name(std::string_view name);

struct PropPlacement {
    PropKind kind = PropKind::tree_round;
    glm::vec3 position{0.0f};  // on the ground it stands on
    float heading_deg = 0.0f;
    float scale = 1.0f;
};

// The beach between the promenade and the sea, sloping down toward the sea.
struct Shore {
    Rect2 area;
    float high_y = 19.6f;
    float low_y = 18.9f;
    float sea_heading_deg = 180.0f;
};

struct Sea {
    Rect2 area;  // may reach past the city bounds
    float level = 19.3f;
    float floor_y = 16.5f;
    float shelf = 36.0f;  // metres over which the sea floor drops from the shore
};

struct CityLayout {
    Rect2 bounds;
    CityHeights heights;
    float lane_width = 3.5f;
    float sidewalk_width = 3.0f;
    float storey_height = 3.0f;
    CityPlace player_start;
    CityPlace car_start;

    std::vector<RoadNode> nodes;
    std::vector<RoadEdge> edges;
    std::vector<RoadCrossing> crossings;
    std::vector<Lane> lanes;
    std::vector<RoadPoint> road_points;
    std::vector<CityBlock> blocks;
    std::vector<ParkPath> paths;
    std::vector<Building> buildings;
    std::vector<CityLot> lots;
    GarageSite garage;
    std::vector<Landmark> landmarks;
    std::vector<District> districts;
    std::vector<PropPlacement> props;
    Shore shore;
    Sea sea;

    const CityLot* find_lot(std::string_view id) const;
    const Landmark* find_landmark(std::string_view name) const;
    // The junction's square (zero-sized along an axis no road crosses).
    Rect2 junction_area(int node) const;
    glm::vec2 edge_direction(int edge) const;  // unit, from `from` to `to`
};

// Either a layout or a message naming the file and what is wrong with it.
struct CityLayoutResult {
    std::optional<CityLayout> layout;
    std::string error;
    bool ok() const { return layout.has_value(); }
};

// Reads a layout from JSON text; `source` names it in error messages.
CityLayoutResult parse_city_layout(std::string_view json_text, std::string_view source);
CityLayoutResult load_city_layout(const std::filesystem::path& path);

// The folder with the game's data files: content_data_dir() (engine/services/app_settings.hpp).
std::filesystem::path city_data_dir();
std::filesystem::path city_layout_path();  // city_data_dir() / "city.json"

// Heading helpers shared by everything that places things in the city.
glm::vec2 heading_direction(float heading_deg);  // (sin, cos)
float heading_of(glm::vec2 direction);           // degrees in [0, 360)
inline glm::vec2 right_of(glm::vec2 forward) { return {forward.y, -forward.x}; }

// What is underfoot at a ground position.
enum class SurfaceKind { none, road, sidewalk, paving, grass, path, shore, sea };
struct SurfaceSample {
    SurfaceKind kind = SurfaceKind::none;
    float height = 0.0f;
    int block = -1;
};
SurfaceSample sample_surface(const CityLayout& layout, glm::vec2 p);
std::string_view surface_kind_name(SurfaceKind kind);

// Building parts as oriented rectangles: the four ground corners.
std::array<glm::vec2, 4> part_corners(const BuildingPart& part);
// The world-space extent of a part (heading rounded to the box it covers).
Rect2 part_bounds(const BuildingPart& part);
float part_height(const BuildingPart& part, float storey_height);

// The distance from `p` to the polyline.
float polyline_distance(const std::vector<glm::vec2>& points, glm::vec2 p);

}  // namespace talmesa
