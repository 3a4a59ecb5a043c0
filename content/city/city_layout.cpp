/*
 * Turns the city's JSON description into a CityLayout and answers questions of plan geometry about
 * it. Text goes from load_city_layout to parse_city_layout, and from there read_layout reads the
 * network and the places, checks their limits and derives what follows from them. Inside, a fault
 * in the data travels as an exception that carries the path of the offending member; at the parse
 * function it becomes an error text in the result. sample_surface works on the derived areas, so
 * it needs a layout that has been through those steps.
 */
#include "content/city/city_layout.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/json_parts.hpp"
#include "engine/services/app_settings.hpp"

namespace talmesa {

// The border itself counts as inside. A positive margin moves the border inward and a negative one
// outward: for x from 0 to 10, a margin of 2 accepts 2 to 8. A margin above half the width accepts
// nothing.
bool Rect2::contains(glm::vec2 p, float margin) const {
    return p.x >= min.x + margin && p.x <= max.x - margin && p.y >= min.y + margin && p.y <= max.y - margin;
}

// The rectangles must share more than eps along both axes, so two that merely share an edge or a
// corner do not overlap, even with eps at 0.
bool Rect2::overlaps(const Rect2& o, float eps) const {
    return min.x < o.max.x - eps && o.min.x < max.x - eps && min.y < o.max.y - eps && o.min.y < max.y - eps;
}

// On each axis at most one of min - p and p - max is positive, and a point within that axis's span
// gives 0. For a rectangle from (0, 0) to (10, 10), the point (13, 14) gives d = (3, 4) and a
// distance of 5; a point inside gives 0.
float Rect2::distance(glm::vec2 p) const {
    const glm::vec2 d = glm::max(glm::max(min - p, p - max), glm::vec2(0.0f));
    return glm::length(d);
}

// Sums the straight pieces between neighbouring points. Starting at the second point keeps i - 1
// valid and gives 0 for a lane with no point or one point.
float Lane::length() const {
    float sum = 0.0f;
    for (std::size_t i = 1; i < points.size(); ++i) sum += glm::distance(points[i - 1], points[i]);
    return sum;
}

namespace {

// The position in the table is the enum's numeric value: the lookups below cast in both
// directions. A reordered or inserted enumerator needs the same change here, or files would load
// as the wrong kind without an error.
constexpr std::array<std::string_view, prop_kind_count> prop_names = {
    "tree_round", "tree_cone", "tree_palm", "street_light", "bench", "bin", "hydrant", "bollard", "fountain", "cone", "sign"};
constexpr std::array<std::string_view, 5> path_names = {"walk", "plaza", "parking", "court", "bed"};
constexpr std::array<std::string_view, 4> facade_names = {"house", "punched", "ribbon", "grid"};

// Compares whole names, case included, and casts the position found to the enum. An unknown name
// gives nullopt and not an error, so that the caller can report where in the file it stood.
template <typename Enum, std::size_t N>
std::optional<Enum> from_name(const std::array<std::string_view, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

// The kind indexes the table without a range check, so it must be one of the listed kinds. The
// same holds for the path and facade names below.
std::string_view prop_kind_name(PropKind kind) { return prop_names[static_cast<std::size_t>(kind)]; }
std::optional<PropKind> prop_kind_from_name(std::string_view name) { return from_name<PropKind>(prop_names, name); }
std::string_view path_kind_name(PathKind kind) { return path_names[static_cast<std::size_t>(kind)]; }
std::optional<PathKind> path_kind_from_name(std::string_view name) { return from_name<PathKind>(path_names, name); }
std::string_view facade_style_name(FacadeStyle style) { return facade_names[static_cast<std::size_t>(style)]; }
std::optional<FacadeStyle> facade_style_from_name(std::string_view name) {
    return from_name<FacadeStyle>(facade_names, name);
}

// The pointer leads into lots, so it holds until that vector changes or the layout goes away.
// Reading refuses a repeated id, so in a layout that was read there is at most one match. Callers
// must be ready for null.
const CityLot* CityLayout::find_lot(std::string_view id) const {
    for (const CityLot& lot : lots) {
        if (lot.id == id) return &lot;
    }
    return nullptr;
}

// Reading does not ask for unique landmark names; with two of the same name the earlier one in the
// file is returned. The pointer has the same lifetime as the one from find_lot.
const Landmark* CityLayout::find_landmark(std::string_view name) const {
    for (const Landmark& l : landmarks) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

// junction_half gets its final size in derive(), so before that the area is not meaningful. A
// negative node becomes a huge index in the cast, which at() answers with an exception.
Rect2 CityLayout::junction_area(int node) const {
    const RoadNode& n = nodes.at(static_cast<std::size_t>(node));
    return {n.position - n.junction_half, n.position + n.junction_half};
}

// Unit vector from the edge's from node towards its to node. The two nodes must lie at different
// positions, since a vector of length zero cannot be normalized.
glm::vec2 CityLayout::edge_direction(int edge) const {
    const RoadEdge& e = edges.at(static_cast<std::size_t>(edge));
    return glm::normalize(nodes[static_cast<std::size_t>(e.to)].position - nodes[static_cast<std::size_t>(e.from)].position);
}

// Headings are degrees measured from the plan's +y axis, which is world z, towards +x. That is why
// the sine goes into x: 0 gives (0, 1) and 90 gives (1, 0).
glm::vec2 heading_direction(float heading_deg) {
    const float r = glm::radians(heading_deg);
    return {std::sin(r), std::cos(r)};
}

// Inverse of heading_direction, with x and y handed to atan2 in swapped order to measure from +y.
// The result lies from 0 up to but not including 360: direction (-1, 0) gives -90, which becomes
// 270.
float heading_of(glm::vec2 direction) {
    float h = glm::degrees(std::atan2(direction.x, direction.y));
    if (h < 0.0f) h += 360.0f;
    // A tiny negative angle such as -0.000001 plus 360 rounds to exactly 360 in a float; this
    // brings it back to 0 and keeps the range half open.
    return h >= 360.0f ? h - 360.0f : h;
}

// f is half the depth along the heading and r half the width across it, so size.y is depth and
// size.x is width. The corners go round the outline, back pair first, and neighbours in the array
// share a wall.
std::array<glm::vec2, 4> part_corners(const BuildingPart& part) {
    const glm::vec2 f = heading_direction(part.heading_deg) * (part.size.y * 0.5f);
    const glm::vec2 r = right_of(heading_direction(part.heading_deg)) * (part.size.x * 0.5f);
    return {part.center - r - f, part.center + r - f, part.center + r + f, part.center - r + f};
}

// The box along the axes that encloses a part at any heading, so for a turned part it is larger
// than the part: 10 by 10 m at 45 degrees needs about 14.1 by 14.1 m. It starts inside out so that
// the first corner sets both min and max.
Rect2 part_bounds(const BuildingPart& part) {
    Rect2 b{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    for (glm::vec2 c : part_corners(part)) {
        b.min = glm::min(b.min, c);
        b.max = glm::max(b.max, c);
    }
    return b;
}

// Storeys alone: neither the part's base nor a gable is added, so the top of the walls lies at
// base plus this height.
float part_height(const BuildingPart& part, float storey_height) {
    return static_cast<float>(part.storeys) * storey_height;
}

// Shortest distance to the line itself, not just to its points. t is where p projects onto a
// segment, clamped to its ends: from (0, 0) to (10, 0) with p = (13, 4), t is 130 / 100, clamped
// to 1, and the distance to (10, 0) is 5.
float polyline_distance(const std::vector<glm::vec2>& points, glm::vec2 p) {
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const glm::vec2 a = points[i - 1], b = points[i];
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Two equal points in a row make a segment of length zero; t = 0 then measures to that
        // point and avoids dividing by zero.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::distance(p, a + ab * t));
    }
    // The loop has no segment to visit for a single point. An empty list falls through and returns
    // the largest float, which reads as farther than everything else.
    if (points.size() == 1) best = glm::distance(points[0], p);
    return best;
}

// ---- reading -------------------------------------------------------------------------

namespace {

using nlohmann::json;

// Marks a fault in what the document says, as opposed to broken JSON syntax. It is thrown through
// fail() and turned into text in parse_city_layout.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Does not return, so the code after a failed check can rely on the value being good, and a
// function may end in fail() without a return statement.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LayoutError(where + ": " + what);
}

// Builds the path shown in error texts: "edges[3]" and "from" give "edges[3].from". An empty where
// stands for the top level and adds no dot, so "nodes" stays "nodes".
std::string member(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// Counts from 0 like the indices inside the file, so edges[0] in an error text is the first edge
// listed.
std::string element(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// The reference leads into the parsed document and holds as long as that does. The object check
// comes first so that a value of the wrong type is not reported as a missing key. A key with the
// value null counts as present and fails later, in the type check.
const json& field(const json& obj, std::string_view key, const std::string& where) {
    if (!obj.is_object()) fail(where.empty() ? "top level" : where, "expected an object");
    const auto it = obj.find(key);
    if (it == obj.end()) fail(member(where, key), "missing");
    return *it;
}

// Null means that the key is absent. A key written with the value null is still returned, so
// number_or and string_or refuse it and do not use their fallback.
const json* optional_field(const json& obj, std::string_view key, const std::string& where) {
    if (!obj.is_object()) fail(where, "expected an object");
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// No number in a city is this big; past it a float stops counting metres
// (x + 8 == x) and loops over lengths would never end.
constexpr double kLargestNumber = 1.0e6;

// The limits are tested on the double, before the value is narrowed, so the cast to float cannot
// overflow. Whole numbers are accepted too: 5 is as good as 5.0.
float number(const json& v, const std::string& where) {
    if (!v.is_number()) fail(where, std::string("expected a number, found ") + v.type_name());
    const double d = v.get<double>();
    if (!std::isfinite(d)) fail(where, "not a finite number");
    if (std::abs(d) > kLargestNumber) fail(where, "out of range (" + std::to_string(d) + ")");
    return static_cast<float>(d);
}

float number(const json& obj, std::string_view key, const std::string& where) {
    return number(field(obj, key, where), member(where, key));
}

// Only an absent key takes the fallback; a value that is present but wrong is an error. The
// fallback itself is passed through unchecked.
float number_or(const json& obj, std::string_view key, const std::string& where, float fallback) {
    const json* v = optional_field(obj, key, where);
    return v ? number(*v, member(where, key)) : fallback;
}

// A number written with a fraction, even 3.0, is refused. The value is compared with int's range
// while still a long long, so 3000000000 is reported and not cut down to some other index.
int integer(const json& obj, std::string_view key, const std::string& where) {
    const json& v = field(obj, key, where);
    if (!v.is_number_integer()) fail(member(where, key), std::string("expected an integer, found ") + v.type_name());
    const auto i = v.get<long long>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) fail(member(where, key), "out of range");
    return static_cast<int>(i);
}

// Takes true and false alone; 0, 1 or the text "true" are errors.
bool boolean(const json& obj, std::string_view key, const std::string& where) {
    const json& v = field(obj, key, where);
    if (!v.is_boolean()) fail(member(where, key), std::string("expected true or false, found ") + v.type_name());
    return v.get<bool>();
}

std::string string(const json& obj, std::string_view key, const std::string& where) {
    const json& v = field(obj, key, where);
    if (!v.is_string()) fail(member(where, key), std::string("expected a string, found ") + v.type_name());
    return v.get<std::string>();
}

std::string string_or(const json& obj, std::string_view key, const std::string& where, std::string fallback) {
    const json* v = optional_field(obj, key, where);
    if (!v) return fallback;
    if (!v->is_string()) fail(member(where, key), std::string("expected a string, found ") + v->type_name());
    return v->get<std::string>();
}

const json& array(const json& obj, std::string_view key, const std::string& where) {
    const json& v = field(obj, key, where);
    if (!v.is_array()) fail(member(where, key), std::string("expected an array, found ") + v.type_name());
    return v;
}

// The length must match exactly, so a position with a forgotten or extra component fails here and
// does not shift. A bad component is named by its place, as in "bounds.min[1]".
template <int N>
glm::vec<N, float> vec(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != static_cast<std::size_t>(N)) {
        fail(where, "expected an array of " + std::to_string(N) + " numbers");
    }
    glm::vec<N, float> out(0.0f);
    for (int i = 0; i < N; ++i) out[i] = number(v[static_cast<std::size_t>(i)], element(where, static_cast<std::size_t>(i)));
    return out;
}

glm::vec2 vec2(const json& obj, std::string_view key, const std::string& where) {
    return vec<2>(field(obj, key, where), member(where, key));
}

glm::vec3 vec3(const json& obj, std::string_view key, const std::string& where) {
    return vec<3>(field(obj, key, where), member(where, key));
}

// Colours are written as designers pick them, "#rrggbb", and kept as they
// are: the renderer lights vertex colours and shows the result as it is.
glm::vec4 color(const json& obj, std::string_view key, const std::string& where) {
    const std::string s = string(obj, key, where);
    // The length test comes first because the code below takes characters 1 to 6 without looking
    // at the size again.
    if (s.size() != 7 || s[0] != '#') fail(member(where, key), "expected a colour \"#rrggbb\", found \"" + s + "\"");
    glm::vec4 c(1.0f);
    for (int i = 0; i < 3; ++i) {
        const std::string hex = s.substr(1 + 2 * static_cast<std::size_t>(i), 2);
        // Both characters are checked before std::stoi, which would accept a pair like "+f" and
        // would answer "zz" with an exception that does not say where in the file it was. The cast
        // is needed because isxdigit is undefined for negative char values.
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
            fail(member(where, key), "expected a colour \"#rrggbb\", found \"" + s + "\"");
        }
        // Maps 0 to 255 onto 0 to 1: in "#ff8000" the middle pair is 128, which gives about 0.502.
        // Alpha keeps its starting value of 1.
        c[i] = static_cast<float>(std::stoi(hex, nullptr, 16)) / 255.0f;
    }
    return c;
}

// The corners are members of obj itself, so a block or a path carries min and max beside its other
// keys. A rectangle without width or depth is refused, which lets later code take min below max
// for granted.
Rect2 rect(const json& obj, const std::string& where) {
    Rect2 r{vec2(obj, "min", where), vec2(obj, "max", where)};
    if (!(r.min.x < r.max.x && r.min.y < r.max.y)) fail(where, "min must be below max");
    return r;
}

// Indices from the file pass through here once, while reading; the later steps then use them on
// the vectors without a test. The sign is tested before the cast to an unsigned size.
void check_index(int index, std::size_t count, const std::string& where, std::string_view what) {
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        fail(where, std::string(what) + " " + std::to_string(index) + " does not exist (there are " +
                        std::to_string(count) + ")");
    }
}

CityPlace place(const json& obj, const std::string& where) {
    return {vec3(obj, "position", where), number(obj, "heading", where)};
}

// The order of the lists matters: an index is checked against the list it points into, so nodes
// come before edges, edges before crossings and lanes, and lanes before road points. The city-wide
// lane and sidewalk widths must already be in c.
void read_network(const json& doc, CityLayout& c) {
    const json& nodes = array(doc, "nodes", "");
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const std::string w = element("nodes", i);
        RoadNode n;
        // The plan is flat and its second component is world z, so .y of a vec2 in a layout means
        // z, not height.
        n.position = {number(nodes[i], "x", w), number(nodes[i], "z", w)};
        c.nodes.push_back(n);
    }
    const json& edges = array(doc, "edges", "");
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const std::string w = element("edges", i);
        const json& j = edges[i];
        RoadEdge e;
        e.name = string_or(j, "name", w, "");
        e.from = integer(j, "from", w);
        e.to = integer(j, "to", w);
        check_index(e.from, c.nodes.size(), member(w, "from"), "node");
        check_index(e.to, c.nodes.size(), member(w, "to"), "node");
        if (e.from == e.to) fail(w, "starts and ends at the same node");
        e.lanes_forward = integer(j, "lanes_forward", w);
        e.lanes_backward = integer(j, "lanes_backward", w);
        // One side may have no lanes, which makes a one-way street; both sides at 0 would be a
        // street with nothing to drive on.
        if (e.lanes_forward < 0 || e.lanes_backward < 0 || e.lanes_forward + e.lanes_backward == 0) {
            fail(w, "needs at least one lane and no negative lane counts");
        }
        // An edge without its own widths copies the city-wide ones at this point, so a later
        // change to c.lane_width would not reach it.
        e.lane_width = number_or(j, "lane_width", w, c.lane_width);
        e.sidewalk_width = number_or(j, "sidewalk_width", w, c.sidewalk_width);
        if (e.lane_width <= 0.0f || e.sidewalk_width < 0.0f) fail(w, "lane and sidewalk widths must be positive");
        const glm::vec2 d = c.nodes[static_cast<std::size_t>(e.to)].position - c.nodes[static_cast<std::size_t>(e.from)].position;
        // The smaller of the two offsets has to be within a centimetre of 0: (100, 0.005) passes
        // and (100, 5) fails. derive() relies on this when it makes street areas rectangles along
        // the axes.
        if (std::min(std::abs(d.x), std::abs(d.y)) > 0.01f) fail(w, "streets must run along x or along z");
        c.edges.push_back(e);
    }
    const json& crossings = array(doc, "crossings", "");
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        const std::string w = element("crossings", i);
        const json& j = crossings[i];
        RoadCrossing x;
        x.edge = integer(j, "edge", w);
        x.node = integer(j, "node", w);
        check_index(x.edge, c.edges.size(), member(w, "edge"), "edge");
        check_index(x.node, c.nodes.size(), member(w, "node"), "node");
        x.center = vec2(j, "center", w);
        x.heading_deg = number(j, "heading", w);
        x.width = number(j, "width", w);
        x.depth = number(j, "depth", w);
        c.crossings.push_back(x);
    }
    const json& lanes = array(doc, "lanes", "");
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const std::string w = element("lanes", i);
        const json& j = lanes[i];
        Lane lane;
        // The presence of "edge" decides the sort of lane: with it the lane runs along a street,
        // without it the lane crosses a junction and needs a node and a turn.
        if (optional_field(j, "edge", w)) {
            lane.edge = integer(j, "edge", w);
            check_index(lane.edge, c.edges.size(), member(w, "edge"), "edge");
            lane.forward = boolean(j, "forward", w);
            lane.index = integer(j, "index", w);
            const RoadEdge& e = c.edges[static_cast<std::size_t>(lane.edge)];
            // Lanes are numbered from 0 separately for each direction: with two forward lanes and
            // one backward lane, forward allows 0 and 1, backward just 0.
            const int count = lane.forward ? e.lanes_forward : e.lanes_backward;
            if (lane.index < 0 || lane.index >= count) {
                fail(member(w, "index"), "lane " + std::to_string(lane.index) + " does not exist on that side of edge " +
                                             std::to_string(lane.edge));
            }
        } else {
            lane.node = integer(j, "node", w);
            check_index(lane.node, c.nodes.size(), member(w, "node"), "node");
            const std::string turn = string(j, "turn", w);
            if (turn == "straight") lane.turn = TurnKind::straight;
            else if (turn == "left") lane.turn = TurnKind::left;
            else if (turn == "right") lane.turn = TurnKind::right;
            else fail(member(w, "turn"), "unknown turn \"" + turn + "\"");
        }
        const json& pts = array(j, "points", w);
        // Two points are the least that give a lane a length and a direction.
        if (pts.size() < 2) fail(member(w, "points"), "a lane needs at least two points");
        for (std::size_t k = 0; k < pts.size(); ++k) lane.points.push_back(vec<2>(pts[k], element(member(w, "points"), k)));
        const json& next = array(j, "next", w);
        // A lane may lead to one further down the list, so here just the type is checked; the
        // range has to wait until the number of lanes is known.
        for (std::size_t k = 0; k < next.size(); ++k) {
            if (!next[k].is_number_integer()) fail(element(member(w, "next"), k), "expected a lane number");
            lane.next.push_back(next[k].get<int>());
        }
        c.lanes.push_back(std::move(lane));
    }
    // Second pass over the lanes, now that the list is complete: after it, following next cannot
    // leave the vector.
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        for (std::size_t k = 0; k < c.lanes[i].next.size(); ++k) {
            check_index(c.lanes[i].next[k], c.lanes.size(), element(member(element("lanes", i), "next"), k), "lane");
        }
    }
    const json& points = array(doc, "road_points", "");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string w = element("road_points", i);
        RoadPoint p;
        p.position = vec3(points[i], "position", w);
        p.heading_deg = number(points[i], "heading", w);
        p.lane = integer(points[i], "lane", w);
        check_index(p.lane, c.lanes.size(), member(w, "lane"), "lane");
        c.road_points.push_back(p);
    }
}

// The closing fail() does not return, so an unknown word never yields a kind. A new kind needs a
// line here before files can use it.
BlockKind block_kind(const std::string& s, const std::string& where) {
    if (s == "buildings") return BlockKind::buildings;
    if (s == "plaza") return BlockKind::plaza;
    if (s == "park") return BlockKind::park;
    if (s == "promenade") return BlockKind::promenade;
    if (s == "verge") return BlockKind::verge;
    fail(where, "unknown block kind \"" + s + "\"");
}

// Blocks are read first because paths, buildings, lots and the garage point to them by index and
// are checked against the finished list.
void read_places(const json& doc, CityLayout& c) {
    const json& blocks = array(doc, "blocks", "");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string w = element("blocks", i);
        CityBlock b;
        b.kind = block_kind(string(blocks[i], "kind", w), member(w, "kind"));
        b.district = string_or(blocks[i], "district", w, "");
        const std::string ground = string(blocks[i], "ground", w);
        if (ground == "paved") b.ground = GroundKind::paved;
        else if (ground == "grass") b.ground = GroundKind::grass;
        else fail(member(w, "ground"), "unknown ground \"" + ground + "\"");
        b.area = rect(blocks[i], w);
        c.blocks.push_back(b);
    }
    const json& paths = array(doc, "paths", "");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string w = element("paths", i);
        ParkPath p;
        p.block = integer(paths[i], "block", w);
        check_index(p.block, c.blocks.size(), member(w, "block"), "block");
        p.area = rect(paths[i], w);
        // The default matters for more than looks: sample_surface treats a walk as a path and most
        // other kinds as paving.
        const std::string kind = string_or(paths[i], "kind", w, "walk");
        const auto k = path_kind_from_name(kind);
        if (!k) fail(member(w, "kind"), "unknown path kind \"" + kind + "\"");
        p.kind = *k;
        c.paths.push_back(p);
    }
    const json& buildings = array(doc, "buildings", "");
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        const std::string w = element("buildings", i);
        const json& j = buildings[i];
        Building b;
        b.name = string_or(j, "name", w, "");
        b.district = string_or(j, "district", w, "");
        b.block = integer(j, "block", w);
        check_index(b.block, c.blocks.size(), member(w, "block"), "block");
        b.wall_color = color(j, "wall", w);
        b.roof_color = color(j, "roof", w);
        b.window_color = color(j, "windows", w);
        // The roof colour stands in when there is no accent, so it has to be read before this
        // line.
        b.accent_color = j.contains("accent") ? color(j, "accent", w) : b.roof_color;
        const bool house = b.district == "residential";
        // The default style hangs on the district's exact name: "residential" gives houses, and
        // another name or none gives ribbon windows. A facade written in the file wins over both.
        const std::string facade = string_or(j, "facade", w, house ? "house" : "ribbon");
        const auto style = facade_style_from_name(facade);
        if (!style) fail(member(w, "facade"), "unknown facade \"" + facade + "\"");
        b.facade = *style;
        const json& parts = array(j, "parts", w);
        if (parts.empty()) fail(member(w, "parts"), "a building needs at least one part");
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const std::string pw = element(member(w, "parts"), k);
            BuildingPart p;
            p.center = vec2(parts[k], "center", pw);
            p.size = vec2(parts[k], "size", pw);
            p.heading_deg = number_or(parts[k], "heading", pw, 0.0f);
            p.base = number_or(parts[k], "base", pw, 0.0f);
            p.storeys = integer(parts[k], "storeys", pw);
            const std::string roof = string_or(parts[k], "roof", pw, "flat");
            if (roof == "flat") p.roof = RoofShape::flat;
            else if (roof == "gable") p.roof = RoofShape::gable;
            else fail(member(pw, "roof"), "unknown roof \"" + roof + "\"");
            // These are the lower limits; the upper ones, such as the most storeys, follow in
            // check_limits.
            if (p.size.x <= 0.0f || p.size.y <= 0.0f || p.storeys < 1 || p.base < 0.0f) {
                fail(pw, "needs a positive size, at least one storey and a base not below the ground");
            }
            b.parts.push_back(p);
        }
        c.buildings.push_back(std::move(b));
    }
    const json& lots = array(doc, "lots", "");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < lots.size(); ++i) {
        const std::string w = element("lots", i);
        CityLot lot;
        lot.id = string(lots[i], "id", w);
        // insert() reports false for an id already in the set. This uniqueness is what makes the
        // answer of find_lot unambiguous.
        if (!ids.insert(lot.id).second) fail(member(w, "id"), "\"" + lot.id + "\" is used twice");
        lot.purpose = string_or(lots[i], "purpose", w, "");
        lot.block = integer(lots[i], "block", w);
        check_index(lot.block, c.blocks.size(), member(w, "block"), "block");
        lot.center = vec2(lots[i], "center", w);
        lot.size = vec2(lots[i], "size", w);
        lot.heading_deg = number(lots[i], "heading", w);
        c.lots.push_back(lot);
    }
    // There is exactly one garage and it is required: a document without it fails as a whole.
    const json& g = field(doc, "garage", "");
    c.garage.block = integer(g, "block", "garage");
    check_index(c.garage.block, c.blocks.size(), "garage.block", "block");
    c.garage.center = vec2(g, "center", "garage");
    c.garage.size = vec2(g, "size", "garage");
    c.garage.heading_deg = number(g, "heading", "garage");
    c.garage.car_spot = vec3(g, "car_spot", "garage");
    c.garage.car_heading_deg = number(g, "car_heading", "garage");
    c.garage.entrance = vec2(g, "entrance", "garage");
    c.garage.drive = rect(field(g, "drive", "garage"), "garage.drive");

    const json& landmarks = array(doc, "landmarks", "");
    for (std::size_t i = 0; i < landmarks.size(); ++i) {
        const std::string w = element("landmarks", i);
        c.landmarks.push_back({string(landmarks[i], "name", w), vec2(landmarks[i], "center", w)});
    }
    const json& districts = array(doc, "districts", "");
    for (std::size_t i = 0; i < districts.size(); ++i) {
        const std::string w = element("districts", i);
        c.districts.push_back({string(districts[i], "name", w), rect(districts[i], w)});
    }
    const json& props = array(doc, "props", "");
    c.props.reserve(props.size());
    for (std::size_t i = 0; i < props.size(); ++i) {
        const std::string w = element("props", i);
        PropPlacement p;
        const std::string kind = string(props[i], "kind", w);
        const auto k = prop_kind_from_name(kind);
        if (!k) fail(member(w, "kind"), "unknown prop kind \"" + kind + "\"");
        p.kind = *k;
        p.position = vec3(props[i], "position", w);
        p.heading_deg = number_or(props[i], "heading", w, 0.0f);
        p.scale = number_or(props[i], "scale", w, 1.0f);
        // Zero or a negative scale would flatten the prop or turn it inside out.
        if (p.scale <= 0.0f) fail(member(w, "scale"), "must be positive");
        c.props.push_back(p);
    }
    const json& shore = field(doc, "shore", "");
    c.shore.area = rect(shore, "shore");
    c.shore.high_y = number(shore, "high_y", "shore");
    c.shore.low_y = number(shore, "low_y", "shore");
    c.shore.sea_heading_deg = number(shore, "sea_heading", "shore");
    const json& sea = field(doc, "sea", "");
    c.sea.area = rect(sea, "sea");
    c.sea.level = number(sea, "level", "sea");
    c.sea.floor_y = number(sea, "floor_y", "sea");
    // The fallback is the value the new layout already holds, so the default stays defined in one
    // place, with the type.
    c.sea.shelf = number_or(sea, "shelf", "sea", c.sea.shelf);
}

// Sides are numbered 0 for min x, 1 for max x, 2 for min y and 3 for max y, the order in which
// derive() fills road_sides. The edges must meet within a millimetre and share a stretch, so
// contact at a corner does not count: a block from y = 0 to 50 is not touched on side 0 by a road
// that ends at y = 0.
bool side_touches(const Rect2& a, int side, const Rect2& road) {
    constexpr float eps = 1e-3f;
    switch (side) {
        case 0: return std::abs(road.max.x - a.min.x) < eps && road.min.y < a.max.y - eps && a.min.y < road.max.y - eps;
        case 1: return std::abs(road.min.x - a.max.x) < eps && road.min.y < a.max.y - eps && a.min.y < road.max.y - eps;
        case 2: return std::abs(road.max.y - a.min.y) < eps && road.min.x < a.max.x - eps && a.min.x < road.max.x - eps;
        default: return std::abs(road.min.y - a.max.y) < eps && road.min.x < a.max.x - eps && a.min.x < road.max.x - eps;
    }
}

// Junction sizes, road areas, and the sidewalks of every block follow from the network.
void derive(CityLayout& c) {
    // First pass: a street along x widens the junctions at its ends in y, and one along y widens
    // them in x, with the widest street deciding. Half widths of 4 and 6 along x give
    // junction_half.y = 6, if it was not larger before. This must finish for all edges before the
    // next pass uses the sizes.
    for (std::size_t i = 0; i < c.edges.size(); ++i) {
        RoadEdge& e = c.edges[i];
        const glm::vec2 d = c.nodes[static_cast<std::size_t>(e.to)].position - c.nodes[static_cast<std::size_t>(e.from)].position;
        const bool along_x = std::abs(d.x) > std::abs(d.y);
        for (int n : {e.from, e.to}) {
            RoadNode& node = c.nodes[static_cast<std::size_t>(n)];
            // Appends without clearing, so derive() may run just once on a layout; a second run
            // would list each edge twice.
            node.edges.push_back(static_cast<int>(i));
            if (along_x) node.junction_half.y = std::max(node.junction_half.y, e.half_width());
            else node.junction_half.x = std::max(node.junction_half.x, e.half_width());
        }
    }
    // Second pass: a street's area covers the stretch between its two junctions and leaves the
    // junctions out. With nodes at x = 0 and 100, junction halves of 6 and 8 and a half width of
    // 4, it runs from x = 6 to 92 and from y = -4 to 4.
    for (RoadEdge& e : c.edges) {
        const RoadNode& a = c.nodes[static_cast<std::size_t>(e.from)];
        const RoadNode& b = c.nodes[static_cast<std::size_t>(e.to)];
        const bool along_x = std::abs(b.position.x - a.position.x) > std::abs(b.position.y - a.position.y);
        // Sorted by position and not by direction of travel, so that min stays on the low side for
        // an edge drawn from right to left. Both names are references to the nodes, which is why
        // the next line can compare addresses.
        const RoadNode& lo = (along_x ? a.position.x < b.position.x : a.position.y < b.position.y) ? a : b;
        const RoadNode& hi = &lo == &a ? b : a;
        const float h = e.half_width();
        if (along_x) {
            e.area = {{lo.position.x + lo.junction_half.x, lo.position.y - h}, {hi.position.x - hi.junction_half.x, lo.position.y + h}};
        } else {
            e.area = {{lo.position.x - h, lo.position.y + lo.junction_half.y}, {lo.position.x + h, hi.position.y - hi.junction_half.y}};
        }
    }
    // Junctions belong in this list as well as streets, since the stretch of a block's side next
    // to a junction borders no street area.
    std::vector<Rect2> roads;
    for (const RoadEdge& e : c.edges) roads.push_back(e.area);
    for (std::size_t n = 0; n < c.nodes.size(); ++n) roads.push_back(c.junction_area(static_cast<int>(n)));
    for (CityBlock& b : c.blocks) {
        for (int side = 0; side < 4; ++side) {
            // One touching street or junction is enough to mark the whole side, so the sidewalk
            // then runs along its full length.
            b.road_sides[static_cast<std::size_t>(side)] =
                std::any_of(roads.begin(), roads.end(), [&](const Rect2& r) { return side_touches(b.area, side, r); });
        }
        // The interior is the block without its sidewalks, and sides without a road keep their
        // full extent. For a block from 0 to 50 both ways, with roads on sides 0 and 2 and a width
        // of 3, it is 3 to 50 on both axes.
        const float w = c.sidewalk_width;
        b.interior = b.area;
        if (b.road_sides[0]) b.interior.min.x += w;
        if (b.road_sides[1]) b.interior.max.x -= w;
        if (b.road_sides[2]) b.interior.min.y += w;
        if (b.road_sides[3]) b.interior.max.y -= w;
    }
}

// The limits the city's builders are written for: what stands in the city lies
// within its bounds (with room for the sea), nothing is a kilometre long, and
// no list runs to more than a city needs. Everything built from the layout
// loops over these, so they bound its time and memory.
constexpr float kLargestCity = 10000.0f;  // metres along a side of the bounds
constexpr float kOutsideBounds = 1000.0f;  // how far past the bounds things may stand
constexpr float kLongest = 1000.0f;        // any size, width or length
constexpr float kHighest = 1000.0f;        // heights above or below 0
constexpr std::size_t kLargestList = 20000;
constexpr int kMostStoreys = 200;

// Checks that throw through fail() and otherwise do nothing. place() and rect() depend on the
// bounds of one city and need an object; the static ones compare with fixed limits.
class Limits {
public:
    // The inset is negative so that the rectangle grows: bounds from -500 to 500 allow places from
    // -1500 to 1500.
    explicit Limits(const CityLayout& c) : area_(c.bounds.inset(-kOutsideBounds)) {}

    void place(glm::vec2 p, const std::string& where) const {
        if (!area_.contains(p)) fail(where, "lies outside the city (" + text(p) + ")");
    }
    // Splits a world position into its plan part, x and z, and its height y, which has its own
    // limit.
    void place(glm::vec3 p, const std::string& where) const {
        place(glm::vec2(p.x, p.z), where);
        height(p.y, where);
    }
    void rect(const Rect2& r, const std::string& where) const {
        place(r.min, where + ".min");
        place(r.max, where + ".max");
    }
    static void size(glm::vec2 s, const std::string& where) {
        // Written as a negated "is in range", so a value that is not a number fails too, since
        // comparisons with it are false. Zero passes here; where it makes no sense, the reading
        // code has refused it already.
        if (!(s.x >= 0.0f && s.y >= 0.0f && s.x <= kLongest && s.y <= kLongest))
            fail(where, "must be between 0 and " + std::to_string(static_cast<int>(kLongest)) + " m (" + text(s) + ")");
    }
    // Borrows the test for two sides, so an error text shows the one value twice.
    static void length(float v, const std::string& where) { size({v, v}, where); }
    static void height(float y, const std::string& where) {
        if (!(std::abs(y) <= kHighest)) fail(where, "height out of range (" + std::to_string(y) + ")");
    }
    static void heading(float h, const std::string& where) {
        // Headings need not lie between 0 and 360; ten full turns either way are accepted.
        if (!(std::abs(h) <= 3600.0f)) fail(where, "heading out of range (" + std::to_string(h) + ")");
    }
    template <class T>
    static void count(const std::vector<T>& list, const std::string& where) {
        if (list.size() > kLargestList)
            fail(where, std::to_string(list.size()) + " entries, more than " + std::to_string(kLargestList));
    }

private:
    static std::string text(glm::vec2 p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }
    Rect2 area_;
};

// Runs between reading and derive(), so the loops there and in the city's builders work on lists
// and sizes of bounded extent. It changes nothing and stops at the first value out of range.
void check_limits(const CityLayout& c) {
    const glm::vec2 extent = c.bounds.max - c.bounds.min;
    // number() lets a corner lie up to a million metres out, so the extent needs its own limit. It
    // comes first because the area that places are checked against grows out of these bounds.
    if (extent.x > kLargestCity || extent.y > kLargestCity)
        fail("bounds", "the city may be at most " + std::to_string(static_cast<int>(kLargestCity)) + " m across");
    const Limits at(c);
    Limits::height(c.heights.road, "heights.road");
    Limits::height(c.heights.sidewalk, "heights.sidewalk");
    Limits::height(c.heights.grass, "heights.grass");
    Limits::length(c.lane_width, "lane_width");
    Limits::length(c.sidewalk_width, "sidewalk_width");
    Limits::length(c.storey_height, "storey_height");
    at.place(c.player_start.position, "player_start.position");
    at.place(c.car_start.position, "car_start.position");
    // Here and below, a list's length is tested before the loop over its entries.
    Limits::count(c.nodes, "nodes");
    for (std::size_t i = 0; i < c.nodes.size(); ++i) at.place(c.nodes[i].position, element("nodes", i));
    Limits::count(c.edges, "edges");
    for (std::size_t i = 0; i < c.edges.size(); ++i) {
        Limits::length(c.edges[i].lane_width, element("edges", i) + ".lane_width");
        Limits::length(c.edges[i].sidewalk_width, element("edges", i) + ".sidewalk_width");
    }
    Limits::count(c.crossings, "crossings");
    for (std::size_t i = 0; i < c.crossings.size(); ++i) {
        const RoadCrossing& x = c.crossings[i];
        const std::string w = element("crossings", i);
        at.place(x.center, w + ".center");
        // read_network takes a crossing's width and depth with either sign; negative ones are
        // refused here.
        Limits::size({x.width, x.depth}, w + ".width/depth");
        Limits::heading(x.heading_deg, w + ".heading");
    }
    Limits::count(c.lanes, "lanes");
    for (std::size_t i = 0; i < c.lanes.size(); ++i) {
        const std::string w = element("lanes", i) + ".points";
        // Points are counted for each lane separately, so the limit applies to one lane's list and
        // not to their sum.
        Limits::count(c.lanes[i].points, w);
        for (std::size_t k = 0; k < c.lanes[i].points.size(); ++k) at.place(c.lanes[i].points[k], element(w, k));
    }
    Limits::count(c.road_points, "road_points");
    for (std::size_t i = 0; i < c.road_points.size(); ++i) at.place(c.road_points[i].position, element("road_points", i));
    Limits::count(c.blocks, "blocks");
    for (std::size_t i = 0; i < c.blocks.size(); ++i) at.rect(c.blocks[i].area, element("blocks", i));
    Limits::count(c.paths, "paths");
    for (std::size_t i = 0; i < c.paths.size(); ++i) at.rect(c.paths[i].area, element("paths", i));
    Limits::count(c.buildings, "buildings");
    for (std::size_t i = 0; i < c.buildings.size(); ++i) {
        const std::string w = element("buildings", i) + ".parts";
        Limits::count(c.buildings[i].parts, w);
        for (std::size_t k = 0; k < c.buildings[i].parts.size(); ++k) {
            const BuildingPart& p = c.buildings[i].parts[k];
            const std::string pw = element(w, k);
            at.place(p.center, pw + ".center");
            Limits::size(p.size, pw + ".size");
            Limits::height(p.base, pw + ".base");
            Limits::heading(p.heading_deg, pw + ".heading");
            if (p.storeys < 0 || p.storeys > kMostStoreys)
                fail(pw + ".storeys", "must be between 0 and " + std::to_string(kMostStoreys));
        }
    }
    Limits::count(c.lots, "lots");
    for (std::size_t i = 0; i < c.lots.size(); ++i) {
        at.place(c.lots[i].center, element("lots", i) + ".center");
        Limits::size(c.lots[i].size, element("lots", i) + ".size");
    }
    at.place(c.garage.center, "garage.center");
    Limits::size(c.garage.size, "garage.size");
    at.place(c.garage.car_spot, "garage.car_spot");
    at.place(c.garage.entrance, "garage.entrance");
    Limits::count(c.landmarks, "landmarks");
    for (std::size_t i = 0; i < c.landmarks.size(); ++i) at.place(c.landmarks[i].center, element("landmarks", i));
    Limits::count(c.districts, "districts");
    for (std::size_t i = 0; i < c.districts.size(); ++i) at.rect(c.districts[i].area, element("districts", i));
    Limits::count(c.props, "props");
    for (std::size_t i = 0; i < c.props.size(); ++i) {
        at.place(c.props[i].position, element("props", i) + ".position");
        if (!(c.props[i].scale > 0.0f && c.props[i].scale <= 100.0f))
            fail(element("props", i) + ".scale", "must be above 0 and at most 100");
    }
    at.rect(c.shore.area, "shore");
    Limits::height(c.shore.high_y, "shore.high_y");
    Limits::height(c.shore.low_y, "shore.low_y");
    at.rect(c.sea.area, "sea");
    Limits::height(c.sea.level, "sea.level");
    Limits::height(c.sea.floor_y, "sea.floor_y");
    Limits::length(c.sea.shelf, "sea.shelf");
}

// The order of the steps is part of the design: city-wide widths first, as edges fall back on
// them, then the network and the places, then the limits, and derive() last, on indices and sizes
// that have been checked. An exception on the way leaves no half-read layout behind.
CityLayout read_layout(const json& doc) {
    if (!doc.is_object()) fail("top level", "expected an object");
    CityLayout c;
    const json& format = field(doc, "format", "");
    // Tested before the other members, so a file of another format is reported as such and not as
    // one with missing fields. The type test has to come first, because get<int>() on a text would
    // throw an error without a path.
    if (!format.is_number_integer() || format.get<int>() != 1) fail("format", "only format 1 is known");
    c.bounds = rect(field(doc, "bounds", ""), "bounds");
    const json& heights = field(doc, "heights", "");
    c.heights.road = number(heights, "road", "heights");
    c.heights.sidewalk = number(heights, "sidewalk", "heights");
    c.heights.grass = number(heights, "grass", "heights");
    c.lane_width = number(doc, "lane_width", "");
    c.sidewalk_width = number(doc, "sidewalk_width", "");
    c.storey_height = number_or(doc, "storey_height", "", c.storey_height);
    if (c.lane_width <= 0.0f || c.sidewalk_width < 0.0f || c.storey_height <= 0.0f) {
        fail("lane_width", "lane width and storey height must be positive");
    }
    c.player_start = place(field(doc, "player_start", ""), "player_start");
    c.car_start = place(field(doc, "car_start", ""), "car_start");
    read_network(doc, c);
    read_places(doc, c);
    check_limits(c);
    derive(c);
    return c;
}

}  // namespace

// Failures come back as text and not as exceptions: layout is assigned only after the whole
// document has passed, and otherwise error says what is wrong, starting with source so that the
// reader knows which file is meant.
CityLayoutResult parse_city_layout(std::string_view json_text, std::string_view source) {
    CityLayoutResult result;
    try {
        // Its big lists (lanes, buildings, props) are read side by side.
        const json doc = parse_json_object_in_parts(json_text);
        result.layout = read_layout(doc);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann prefixes "[json.exception.parse_error.101] "; the rest is the useful part.
        if (const auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        result.error = std::string(source) + ": not valid JSON: " + what;
    } catch (const LayoutError& e) {
        result.error = std::string(source) + ": " + e.what();
    } catch (const std::exception& e) {
        // Takes the remaining standard exceptions, such as JSON type errors or a lack of memory.
        // It has to stand last, since the two types above derive from std::exception and would
        // otherwise end up here.
        result.error = std::string(source) + ": " + e.what();
    }
    return result;
}

// Reads the whole file into memory and passes it on, with the path as the source named in errors.
// Binary mode keeps the bytes as they are stored, without translating line ends.
CityLayoutResult load_city_layout(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CityLayoutResult result;
        result.error = path.string() + ": cannot open: " + std::strerror(errno);
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        CityLayoutResult result;
        result.error = path.string() + ": cannot read";
        return result;
    }
    return parse_city_layout(text.str(), path.string());
}

std::filesystem::path city_data_dir() { return content_data_dir(); }

std::filesystem::path city_layout_path() { return city_data_dir() / "city.json"; }

// ---- surfaces ------------------------------------------------------------------------

std::string_view surface_kind_name(SurfaceKind kind) {
    switch (kind) {
        case SurfaceKind::none: return "none";
        case SurfaceKind::road: return "road";
        case SurfaceKind::sidewalk: return "sidewalk";
        case SurfaceKind::paving: return "paving";
        case SurfaceKind::grass: return "grass";
        case SurfaceKind::path: return "path";
        case SurfaceKind::shore: return "shore";
        case SurfaceKind::sea: return "sea";
    }
    // Reached just by a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind is missing from it.
    return "none";
}

// The first match wins, in the order streets, junctions, blocks, shore, sea, so where areas
// overlap the earlier kind decides. The last member of the sample is the block's index, or -1
// outside the blocks. The lists are scanned from the start on each call, so the cost grows with
// the city.
SurfaceSample sample_surface(const CityLayout& c, glm::vec2 p) {
    for (const RoadEdge& e : c.edges) {
        if (e.area.contains(p)) return {SurfaceKind::road, c.heights.road, -1};
    }
    for (std::size_t n = 0; n < c.nodes.size(); ++n) {
        const Rect2 j = c.junction_area(static_cast<int>(n));
        // contains() counts the border as inside, so a junction without width would still match
        // points on its line; the size test rules that out.
        if (j.size().x > 0.0f && j.size().y > 0.0f && j.contains(p)) return {SurfaceKind::road, c.heights.road, -1};
    }
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        const CityBlock& b = c.blocks[i];
        // The first block that holds the point gives the final answer: each way through the rest
        // of this loop body returns.
        if (!b.area.contains(p)) continue;
        const int id = static_cast<int>(i);
        // The band between area and interior is the sidewalk, and it exists just on sides with a
        // road. With the interior starting at x = 3, a point at x = 2 is on the sidewalk, while x
        // = 3 already belongs to the interior.
        if (!b.interior.contains(p)) return {SurfaceKind::sidewalk, c.heights.sidewalk, id};
        for (const ParkPath& path : c.paths) {
            // Flower beds lie on the lawn: what is underfoot there is the lawn.
            if (path.block != id || path.kind == PathKind::bed || !path.area.contains(p)) continue;
            // Just walks count as path; plaza, parking and court are paving. Both lie at sidewalk
            // height, so the difference is in the kind and not in the level. With overlapping
            // paths the first in the list decides.
            return {path.kind == PathKind::walk ? SurfaceKind::path : SurfaceKind::paving, c.heights.sidewalk, id};
        }
        // Free lots and the garage's forecourt are laid flat at sidewalk height.
        for (const CityLot& lot : c.lots) {
            if (lot.block == id && lot.area().contains(p)) return {SurfaceKind::paving, c.heights.sidewalk, id};
        }
        if (c.garage.block == id) {
            // The site is laid out along the axes, half the size to each side of the center:
            // center (20, 30) and size (10, 8) cover x from 15 to 25 and y from 26 to 34.
            const Rect2 site{c.garage.center - c.garage.size * 0.5f, c.garage.center + c.garage.size * 0.5f};
            if (site.contains(p) || c.garage.drive.contains(p)) return {SurfaceKind::paving, c.heights.sidewalk, id};
        }
        // What no path, lot or garage has claimed takes the block's own ground; grass alone has a
        // height of its own.
        if (b.ground == GroundKind::grass) return {SurfaceKind::grass, c.heights.grass, id};
        return {SurfaceKind::paving, c.heights.sidewalk, id};
    }
    if (c.shore.area.contains(p)) {
        const glm::vec2 d = heading_direction(c.shore.sea_heading_deg);
        const glm::vec2 half = c.shore.area.size() * 0.5f;
        // Half the shore's length as seen along the sea direction, which scales s to reach -1 and
        // +1 at the far ends of the rectangle for any heading. With half = (100, 20) and heading
        // 0, extent is 20, and a point 10 m seaward of the center has s = 0.5.
        const float extent = std::abs(d.x) * half.x + std::abs(d.y) * half.y;
        const float s = glm::dot(p - c.shore.area.center(), d) / extent;  // -1 inland, +1 at the water
        // Turns s into a share of the slope, 0 at high_y and 1 at low_y. For s = 0.5, t is 0.75,
        // so a shore from 2 m down to 0 m lies at 0.5 m there. The clamp catches rounding at the
        // ends.
        const float t = std::clamp((s + 1.0f) * 0.5f, 0.0f, 1.0f);
        return {SurfaceKind::shore, c.shore.high_y + (c.shore.low_y - c.shore.high_y) * t, -1};
    }
    // Comes after the shore, so where the two overlap the beach wins. The height is that of the
    // water's surface, not of the sea floor.
    if (c.sea.area.contains(p)) return {SurfaceKind::sea, c.sea.level, -1};
    return {};
}

}  // namespace talmesa
