#pragma once
// The low-poly body parts of figures. Each part is one mesh in near-white
// vertex colours (faces, eyes and props carry their own), tinted by a shared
// material of its clothing or skin colour; so every figure of a build shares
// its meshes and a crowd draws in one instanced call per part.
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

// What a far figure shows instead of its parts: the whole body standing, in
// few faces, its colours in the vertex colours (drawn with a white material).
MeshData make_figure_stand_in_mesh(const FigureProportions& p, const FigureLook& look);
// Looks that dress alike share a stand-in.
std::string figure_stand_in_key(const FigureLook& look);

// The meshes and materials the scene's figures share. Made on first use.
class FigureAssets : public SceneSystem {
public:
    explicit FigureAssets(Scene& /*scene*/) {}

    // The part for this look's build (its proportions are the build's own).
    std::shared_ptr<Mesh> mesh(FigurePart part, const FigureLook& look);
    // The far stand-in for this look (made when a figure first goes far).
    std::shared_ptr<Mesh> stand_in(const FigureLook& look);
    // One material per colour, shared by every part of that colour.
    std::shared_ptr<Material> material(glm::vec3 color);

    std::size_t mesh_count() const { return meshes_.size(); }
    std::size_t material_count() const { return materials_.size(); }

private:
    std::map<std::string, std::shared_ptr<Mesh>> meshes_;
    std::map<std::string, std::shared_ptr<Mesh>> stand_ins_;
    std::map<std::tuple<float, float, float>, std::shared_ptr<Material>> materials_;
};

}  // namespace talmesa
