/*
 * Supplies city tests with a layout as a JSON value, parsed from one literal on every call, so
 * changes a test makes to its value do not reach another's. Entries refer to each other by
 * position: edges to nodes, lanes to an edge or node and to the lanes in next, and paths,
 * buildings, lots and the garage to a block. Removing or reordering an entry therefore means
 * correcting the numbers that point at it.
 */
#pragma once
// A small valid layout: a ring of four streets around one lawn block with a
// two-part office, a gabled house, a path, a flower bed, a car park, a free
// lot, the garage, two props, a shore and a sea. Tests change one thing in it at a time.
#include <nlohmann/json.hpp>

namespace talmesa::city_test {

// Being inline lets several test sources include this header without defining the function twice.
inline nlohmann::json fixture_json() {
    // Malformed text throws here when a test runs, not at compile time, and the literal ends at
    // the first closing parenthesis followed by a quote. Many numbers depend on each other: a lane
    // centre at 1.75 is half of lane_width 3.5, the block starts at 3.5 where the one lane on that
    // side ends, and the path starts at 6.5 after a 3.0 sidewalk. The office's upper part has base
    // 12, which is four storeys of 3.0.
    return nlohmann::json::parse(R"({
  "format": 1,
  "bounds": {"min": [-20, -20], "max": [120, 120]},
  "heights": {"road": 20.0, "sidewalk": 20.2, "grass": 20.25},
  "lane_width": 3.5, "sidewalk_width": 3.0, "storey_height": 3.0,
  "player_start": {"position": [10, 20.8, 50], "heading": 0},
  "car_start": {"position": [1.75, 20.65, 50], "heading": 0},
  "nodes": [{"x": 0, "z": 0}, {"x": 100, "z": 0}, {"x": 100, "z": 100}, {"x": 0, "z": 100}],
  "edges": [
    {"name": "South", "from": 0, "to": 1, "lanes_forward": 1, "lanes_backward": 1},
    {"name": "East", "from": 1, "to": 2, "lanes_forward": 1, "lanes_backward": 1},
    {"name": "North", "from": 3, "to": 2, "lanes_forward": 1, "lanes_backward": 1},
    {"name": "West", "from": 0, "to": 3, "lanes_forward": 1, "lanes_backward": 1}
  ],
  "crossings": [{"edge": 3, "node": 0, "center": [0, 5], "heading": 0, "width": 7, "depth": 3}],
  "lanes": [
    {"edge": 3, "forward": true, "index": 0, "points": [[1.75, 3.5], [1.75, 96.5]], "next": [1]},
    {"node": 3, "turn": "right", "points": [[1.75, 96.5], [3.5, 98.25]], "next": [0]}
  ],
  "road_points": [{"position": [1.75, 20, 50], "heading": 0, "lane": 0}],
  "blocks": [{"kind": "buildings", "district": "test", "ground": "grass", "min": [3.5, 3.5], "max": [96.5, 96.5]}],
  "paths": [{"block": 0, "min": [40, 6.5], "max": [44, 30]},
            {"block": 0, "min": [50, 30], "max": [56, 32], "kind": "bed"},
            {"block": 0, "min": [8, 62], "max": [18, 80], "kind": "parking"}],
  "buildings": [
    {"district": "test", "block": 0, "wall": "#dcc9a0", "roof": "#5a5f6b", "windows": "#3a4c5e",
     "parts": [{"center": [30, 50], "size": [20, 14], "heading": 0, "storeys": 4},
               {"center": [30, 50], "size": [10, 8], "heading": 0, "base": 12, "storeys": 2}]},
    {"district": "residential", "block": 0, "wall": "#cf8a6a", "roof": "#8c4a3a", "windows": "#3a4c5e", "accent": "#2f5a4a",
     "parts": [{"center": [70, 60], "size": [10, 8], "heading": 90, "storeys": 2, "roof": "gable"}]}
  ],
  "lots": [{"id": "spare", "purpose": "free lot", "block": 0, "center": [70, 20], "size": [10, 10], "heading": 180}],
  "garage": {"block": 0, "center": [50, 85], "size": [16, 10], "heading": 0, "car_spot": [50, 20.2, 85],
             "car_heading": 0, "entrance": [50, 93.5], "drive": {"min": [46, 90], "max": [54, 93.5]}},
  "landmarks": [{"name": "tower", "center": [30, 50]}],
  "districts": [{"name": "test", "min": [0, 0], "max": [100, 100]}],
  "props": [{"kind": "tree_round", "position": [60, 20.25, 40], "heading": 0, "scale": 1},
            {"kind": "street_light", "position": [5, 20.2, 50], "heading": 270, "scale": 1}],
  "shore": {"min": [-20, -40], "max": [120, -20], "high_y": 19.6, "low_y": 18.9, "sea_heading": 180},
  "sea": {"min": [-60, -200], "max": [160, -30], "level": 19.3, "floor_y": 16.5, "shelf": 36}
})");
}

}  // namespace talmesa::city_test
