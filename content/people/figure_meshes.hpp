#pragma once
// The low-poly body parts of figures. Each part is one mesh in near-white
// vertex colours (faces, eyes and props carry their own), tinted by a shared
// material of its clothing or skin colour; so every figure of a build shares
// its meshes and a crowd draws in one instanced call per part.
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <glm/glm.hpp>

#include "content/people/figure_look.hpp"
#include "content/people/figure_parts.hpp"
#include "content/people/figure_proportions.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/composite_mesh.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_data.hpp"

namespace talmesa {

// The part's geometry in its joint's space: the joint at the origin, the
// limb hanging along -y (the torso and head rise along +y), the front at +z.
MeshData make_figure_part_mesh(FigurePart part, const FigureProportions& p, const FigureLook& look);
// The colour a part is tinted with for this look.
glm::vec3 figure_part_color(FigurePart part, const FigureLook& look);
// Parts of one key share a mesh: the build, and the style where it matters.
std::string figure_mesh_key(FigurePart part, const FigureLook& look);

// What a far figure shows instead of its parts: the body standing, in few
// faces, as one mesh per colour it wears, each tinted by a shared material
// like the parts; so far crowds share meshes and draw instanced. The torso
// is not in it: a far figure keeps its own torso, stood upright.
enum class FigureStandInSlot : std::uint8_t { skin, top, bottom, hair, count };
inline constexpr std::size_t kStandInSlotCount = static_cast<std::size_t>(FigureStandInSlot::count);
// The slot a part belongs to on the stand-in.
FigureStandInSlot figure_stand_in_slot(FigurePart part, const FigureLook& look);
glm::vec3 figure_stand_in_color(FigureStandInSlot slot, const FigureLook& look);
// The pieces of the standing body in that slot (empty when the look has none).
MeshData make_figure_stand_in_mesh(const FigureProportions& p, const FigureLook& look, FigureStandInSlot slot);
// Looks of a build whose slot has the same shape share it.
std::string figure_stand_in_key(FigureStandInSlot slot, const FigureLook& look);

// The meshes and materials the scene's figures share. Made on first use.
class FigureAssets : public SceneSystem {
public:
    explicit FigureAssets(Scene& /*scene*/) {}

    // The part for this look's build (its proportions are the build's own).
    std::shared_ptr<Mesh> mesh(FigurePart part, const FigureLook& look);
    // A slot of the far stand-in for this look (made when a figure first goes far).
    std::shared_ptr<Mesh> stand_in(FigureStandInSlot slot, const FigureLook& look);
    // One material per colour, shared by every part of that colour.
    std::shared_ptr<Material> material(glm::vec3 color);

    // Every part of every look of a build in one mesh (near figures), and its
    // stand-in slots with the torso a far figure keeps (far figures): a
    // figure's CompositeRenderer draws it with these, so a crowd of any looks
    // is a few instanced calls. Looks of the build outside the player's and
    // the pedestrian sets may have parts in neither: those draw on their own,
    // as do the phone and the cup, which are seldom shown.
    std::shared_ptr<CompositeMesh> near_composite(Gender gender);
    std::shared_ptr<CompositeMesh> far_composite(Gender gender);

    std::size_t mesh_count() const { return meshes_.size(); }
    std::size_t material_count() const { return materials_.size(); }

private:
    std::map<std::string, std::shared_ptr<Mesh>> meshes_;
    std::map<std::string, std::shared_ptr<Mesh>> stand_ins_;
    std::map<std::tuple<float, float, float>, std::shared_ptr<Material>> materials_;
    std::array<std::shared_ptr<CompositeMesh>, 2> near_;
    std::array<std::shared_ptr<CompositeMesh>, 2> far_;
};

}  // namespace talmesa
