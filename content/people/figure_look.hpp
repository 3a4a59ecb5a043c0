#pragma once
// What a figure wears and how it is built: the player's man and woman, and
// the sets pedestrians are dressed from. Colours are linear RGB.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace talmesa {

class Random;

enum class Gender : std::uint8_t { man, woman };

enum class HairStyle : std::uint8_t {
    short_cut,  // the man's
    buzz,
    cap,        // a baseball cap over short hair
    long_hair,  // down over the shoulder blades: the woman's, readable from behind
    ponytail,
    bun,
    bob,
};

enum class LowerWear : std::uint8_t { trousers, shorts, skirt };

struct FigureLook {
    std::string name;
    Gender gender = Gender::man;
    HairStyle hair_style = HairStyle::short_cut;
    LowerWear lower = LowerWear::trousers;
    bool long_sleeves = false;
    glm::vec3 skin{0.80f, 0.60f, 0.46f};
    glm::vec3 hair{0.18f, 0.11f, 0.06f};
    glm::vec3 top{0.15f, 0.45f, 0.70f};      // shirt, sleeves
    glm::vec3 bottom{0.12f, 0.14f, 0.22f};   // trousers, shorts or skirt
    glm::vec3 shoes{0.10f, 0.10f, 0.11f};
    glm::vec3 cap_color{0.8f, 0.15f, 0.12f};  // only with HairStyle::cap
    // 1 = the build's own height (1.8 m man, 1.68 m woman); pedestrians vary a little.
    float height_scale = 1.0f;
};

// The two figures the player chooses between.
FigureLook player_look(Gender gender);

// Every pedestrian set of one build; none of them dresses like the player.
std::vector<FigureLook> pedestrian_looks(Gender gender);
// A pedestrian set at random (either build), with a small height variation.
FigureLook random_pedestrian_look(Random& random);

}  // namespace talmesa
