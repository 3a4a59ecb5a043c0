/*
 * Paints city geometry into an RGB image with a small software rasteriser. render_city_map sizes
 * the image, then a Raster takes the meshes one by one, keeping the highest surface and a float
 * colour for each pixel. Those colours reach the image's bytes only in finish, which has to come
 * last. Solid meshes go in before the sea, because the sea is mixed with whatever is already
 * painted below it.
 */
#include "content/city/city_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <stb_image_write.h>

namespace talmesa {

// The row is flipped, since row 0 lies at area.max.y. With an area from (0, 0) to (100, 50) at 2
// pixels per metre, world (10, 45) gives column 20 and row (50 - 45) * 2 = 10. floor rather than a
// plain cast sends -0.5 to -1, so a point just outside the left edge is not taken for column 0.
// The result is not clamped; at and set do the range check.
glm::ivec2 CityMapImage::pixel_of(glm::vec2 world) const {
    return {static_cast<int>(std::floor((world.x - area.min.x) * pixels_per_metre)),
            static_cast<int>(std::floor((area.max.y - world.y) * pixels_per_metre))};
}

glm::u8vec3 CityMapImage::at(glm::vec2 world) const {
    const glm::ivec2 p = pixel_of(world);
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return glm::u8vec3(0);
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(p.x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Pixels outside the picture are ignored, so a caller may draw a shape that runs over the edge.
void CityMapImage::set(glm::ivec2 p, glm::u8vec3 c) {
    if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return;
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(p.x)) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
}

namespace {

// Mesh colours are shown as they are, as the game's renderer does.
std::uint8_t to_8bit(float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Holds a reference to the image and sizes its buffers from it once, so width and height must be
// final before construction and the image must outlive the raster.
class Raster {
public:
    Raster(CityMapImage& image) : img_(image), depth_(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                                                       std::numeric_limits<float>::lowest()),
                                  color_(depth_.size(), glm::vec3(0.55f, 0.7f, 0.8f)) {}

    void mesh(const MeshData& m, const glm::mat4& transform, bool blend) {
        const glm::mat3 rot(transform);
        const bool identity = transform == glm::mat4(1.0f);
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vertex& va = m.vertices[m.indices[i]];
            const Vertex& vb = m.vertices[m.indices[i + 1]];
            const Vertex& vc = m.vertices[m.indices[i + 2]];
            // The upper 3x3 also carries the scale, hence the normalize. This is right for turns
            // and uniform scales, which is what place_transform builds; a non-uniform scale would
            // need the inverse transpose.
            glm::vec3 n = identity ? va.normal : glm::normalize(rot * va.normal);
            if (n.y <= 0.05f) continue;  // walls and undersides are not seen from above
            auto world = [&](const Vertex& v) { return identity ? v.position : glm::vec3(transform * glm::vec4(v.position, 1.0f)); };
            // The first corner's normal and colour stand for the whole triangle, which suits
            // flat-shaded meshes.
            triangle(world(va), world(vb), world(vc), n, va.color, blend);
        }
    }

    void finish() {
        for (std::size_t i = 0; i < color_.size(); ++i) {
            img_.rgb[i * 3] = to_8bit(color_[i].r);
            img_.rgb[i * 3 + 1] = to_8bit(color_[i].g);
            img_.rgb[i * 3 + 2] = to_8bit(color_[i].b);
        }
    }

private:
    // Same mapping as pixel_of with world z as the second axis, but left unrounded so that
    // coverage can be tested at pixel centres.
    glm::vec2 project(glm::vec3 p) const {
        return {(p.x - img_.area.min.x) * img_.pixels_per_metre, (img_.area.max.y - p.z) * img_.pixels_per_metre};
    }

    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 n, glm::vec4 color, bool blend) {
        const glm::vec2 pa = project(a), pb = project(b), pc = project(c);
        // Twice the signed area in pixels. Its sign cancels in the weights below, so either
        // winding works; a triangle seen edge-on is dropped before it can cause a division by
        // zero.
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x);
        if (std::abs(area) < 1e-8f) return;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({pa.x, pb.x, pc.x}))));
        const int x1 = std::min(img_.width - 1, static_cast<int>(std::ceil(std::max({pa.x, pb.x, pc.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({pa.y, pb.y, pc.y}))));
        const int y1 = std::min(img_.height - 1, static_cast<int>(std::ceil(std::max({pa.y, pb.y, pc.y}))));
        const glm::vec3 sun = glm::normalize(glm::vec3(-0.35f, 1.0f, 0.25f));
        // Ranges from 0.55 facing away from the sun to 1.0 facing it. Flat ground has a dot
        // product of about 0.92 and so gets about 0.96.
        const float light = 0.55f + 0.45f * std::max(0.0f, glm::dot(n, sun));
        const glm::vec3 lit = glm::vec3(color) * light;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                // Barycentric weights of the pixel centre. For corners (0,0), (4,0), (0,4) the
                // area is 16, and pixel (0,0), sampled at (0.5, 0.5), gets weights 0.75, 0.125 and
                // 0.125.
                const float w0 = ((pb.x - p.x) * (pc.y - p.y) - (pb.y - p.y) * (pc.x - p.x)) / area;
                const float w1 = ((pc.x - p.x) * (pa.y - p.y) - (pc.y - p.y) * (pa.x - p.x)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
                const float h = w0 * a.y + w1 * b.y + w2 * c.y;
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(img_.width) + static_cast<std::size_t>(x);
                // Equal heights pass, so of two surfaces at the same level the one drawn later
                // wins.
                if (h < depth_[i]) continue;
                depth_[i] = h;
                color_[i] = blend ? glm::mix(color_[i], lit, color.a) : lit;
            }
        }
    }

    CityMapImage& img_;
    // Must stay declared before color_, whose initialiser reads depth_.size().
    std::vector<float> depth_;
    std::vector<glm::vec3> color_;
};

}  // namespace

CityMapImage render_city_map(const CityGeometry& geometry, const Rect2& area, float pixels_per_metre) {
    CityMapImage img;
    img.area = area;
    img.pixels_per_metre = pixels_per_metre;
    // Rounded up so a partial pixel still gets a column: 10.1 m at 2 pixels per metre gives 21.
    // The minimum of 1 keeps an empty area from making an image without pixels.
    img.width = std::max(1, static_cast<int>(std::ceil(area.size().x * pixels_per_metre)));
    img.height = std::max(1, static_cast<int>(std::ceil(area.size().y * pixels_per_metre)));
    img.rgb.assign(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3, 0);
    Raster r(img);
    r.mesh(geometry.seabed, glm::mat4(1.0f), false);
    for (const CityChunk& c : geometry.chunks) r.mesh(c.mesh, glm::mat4(1.0f), false);
    for (const InstancedModel& m : geometry.models) {
        for (const glm::mat4& t : m.transforms) r.mesh(m.mesh, t, false);
    }
    r.mesh(geometry.sea, glm::mat4(1.0f), true);
    r.finish();
    return img;
}

bool write_city_map_png(const CityMapImage& image, const std::filesystem::path& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    // Rows are packed without padding, so the stride is three bytes times the width.
    return stbi_write_png(path.string().c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

}  // namespace talmesa
