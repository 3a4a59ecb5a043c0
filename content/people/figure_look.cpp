/*
 * Supplies the clothes, hair and colours of the figures as plain FigureLook values. make() fills
 * one look from a row of arguments, the tables for men and women are lists of such rows, and the
 * public functions return the player's look, a whole table or one random row. The tables are built
 * afresh on each call, so callers own what they get and can change it.
 */
#include "content/people/figure_look.hpp"

#include "engine/core/random.hpp"

namespace talmesa {

namespace {

constexpr glm::vec3 kSkinLight{0.86f, 0.68f, 0.55f};
constexpr glm::vec3 kSkinFair{0.80f, 0.60f, 0.46f};
constexpr glm::vec3 kSkinTan{0.62f, 0.42f, 0.28f};
constexpr glm::vec3 kSkinBrown{0.42f, 0.27f, 0.17f};
constexpr glm::vec3 kSkinDark{0.26f, 0.16f, 0.10f};

constexpr glm::vec3 kHairBlack{0.05f, 0.045f, 0.04f};
constexpr glm::vec3 kHairBrown{0.20f, 0.12f, 0.06f};
constexpr glm::vec3 kHairAuburn{0.45f, 0.16f, 0.07f};
constexpr glm::vec3 kHairBlonde{0.78f, 0.62f, 0.32f};
constexpr glm::vec3 kHairGrey{0.55f, 0.55f, 0.55f};

// The five colours are all glm::vec3 and go by position alone: skin, hair, top, bottom, shoes.
// Swapping two still compiles. cap_color and height_scale are not set here and keep their
// defaults.
FigureLook make(std::string name, Gender g, HairStyle hair_style, LowerWear lower, bool sleeves, glm::vec3 skin,
                glm::vec3 hair, glm::vec3 top, glm::vec3 bottom, glm::vec3 shoes) {
    FigureLook l;
    l.name = std::move(name);
    l.gender = g;
    l.hair_style = hair_style;
    l.lower = lower;
    l.long_sleeves = sleeves;
    l.skin = skin;
    l.hair = hair;
    l.top = top;
    l.bottom = bottom;
    l.shoes = shoes;
    return l;
}

std::vector<FigureLook> men() {
    using H = HairStyle;
    using W = LowerWear;
    const Gender m = Gender::man;
    std::vector<FigureLook> v = {
        make("office", m, H::short_cut, W::trousers, true, kSkinFair, kHairBlack, {0.85f, 0.86f, 0.88f},
             {0.18f, 0.18f, 0.20f}, {0.08f, 0.06f, 0.05f}),
        make("jogger", m, H::buzz, W::shorts, false, kSkinBrown, kHairBlack, {0.90f, 0.45f, 0.10f},
             {0.10f, 0.10f, 0.12f}, {0.85f, 0.85f, 0.85f}),
        make("capped", m, H::cap, W::trousers, false, kSkinTan, kHairBrown, {0.30f, 0.50f, 0.25f},
             {0.55f, 0.48f, 0.35f}, {0.30f, 0.20f, 0.12f}),
        make("elder", m, H::short_cut, W::trousers, true, kSkinLight, kHairGrey, {0.45f, 0.30f, 0.25f},
             {0.30f, 0.30f, 0.28f}, {0.12f, 0.09f, 0.07f}),
        make("student", m, H::short_cut, W::trousers, false, kSkinDark, kHairBlack, {0.75f, 0.15f, 0.18f},
             {0.20f, 0.28f, 0.45f}, {0.90f, 0.90f, 0.90f}),
        make("tourist", m, H::cap, W::shorts, false, kSkinLight, kHairBlonde, {0.95f, 0.85f, 0.35f},
             {0.35f, 0.40f, 0.30f}, {0.45f, 0.35f, 0.25f}),
    };
    // Rows 2 and 5 are the ones with HairStyle::cap. The colours are tied to the row numbers, so
    // adding or moving rows above them means changing these too.
    v[2].cap_color = {0.15f, 0.20f, 0.55f};
    v[5].cap_color = {0.95f, 0.95f, 0.92f};
    return v;
}

std::vector<FigureLook> women() {
    using H = HairStyle;
    using W = LowerWear;
    const Gender w = Gender::woman;
    // No row here uses HairStyle::cap; one that did would keep the default cap colour unless it
    // were set afterwards, as in men().
    return {
        make("summer", w, H::ponytail, W::shorts, false, kSkinTan, kHairBrown, {0.95f, 0.95f, 0.90f},
             {0.25f, 0.45f, 0.70f}, {0.85f, 0.40f, 0.45f}),
        make("office", w, H::bun, W::skirt, true, kSkinLight, kHairBlonde, {0.30f, 0.32f, 0.40f},
             {0.22f, 0.22f, 0.26f}, {0.08f, 0.06f, 0.06f}),
        make("student", w, H::bob, W::trousers, false, kSkinDark, kHairBlack, {0.55f, 0.25f, 0.60f},
             {0.15f, 0.18f, 0.30f}, {0.90f, 0.90f, 0.90f}),
        make("walker", w, H::long_hair, W::trousers, true, kSkinFair, kHairBlonde, {0.35f, 0.60f, 0.45f},
             {0.55f, 0.50f, 0.42f}, {0.35f, 0.25f, 0.18f}),
        make("elder", w, H::bun, W::skirt, true, kSkinFair, kHairGrey, {0.60f, 0.35f, 0.40f},
             {0.30f, 0.25f, 0.35f}, {0.20f, 0.15f, 0.12f}),
        make("runner", w, H::ponytail, W::shorts, false, kSkinBrown, kHairBlack, {0.20f, 0.75f, 0.70f},
             {0.10f, 0.10f, 0.12f}, {0.95f, 0.55f, 0.20f}),
    };
}

}  // namespace

FigureLook player_look(Gender gender) {
    if (gender == Gender::man) {
        // Short dark hair, a teal shirt over dark jeans: broad and plain.
        return make("player", Gender::man, HairStyle::short_cut, LowerWear::trousers, false, kSkinFair, kHairBrown,
                    {0.10f, 0.55f, 0.60f}, {0.10f, 0.13f, 0.25f}, {0.55f, 0.30f, 0.15f});
    }
    // Long auburn hair down her back, a coral top and a dark skirt.
    return make("player", Gender::woman, HairStyle::long_hair, LowerWear::skirt, false, kSkinLight, kHairAuburn,
                {0.95f, 0.42f, 0.35f}, {0.12f, 0.12f, 0.18f}, {0.12f, 0.10f, 0.10f});
}

std::vector<FigureLook> pedestrian_looks(Gender gender) { return gender == Gender::man ? men() : women(); }

// Draws in a fixed order, build, row, height; another order would give other looks from the same
// random sequence. The integer ranges have to leave out their upper end, because the row number
// indexes the table directly: six rows need 0 to 5.
FigureLook random_pedestrian_look(Random& random) {
    const Gender g = random.range(0, 2) == 0 ? Gender::man : Gender::woman;
    const auto looks = pedestrian_looks(g);
    FigureLook look = looks[static_cast<std::size_t>(random.range(0, static_cast<int>(looks.size())))];
    // A man of 1.80 m comes out between 1.69 and 1.89 m, a woman of 1.68 m between 1.58 and 1.76
    // m.
    look.height_scale = random.range(0.94f, 1.05f);
    return look;
}

}  // namespace talmesa
