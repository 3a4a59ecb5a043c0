#pragma once
// How the game asks for a graphics quality level: the renderer lives in the
// platform layer, so whoever owns it provides this service
// (`engine.provide<GraphicsQuality>(...)`) and applies the index at once.
// Without a provider (headless runs, tests) the request is only remembered
// by whoever made it.
namespace talmesa {

class GraphicsQuality {
public:
    virtual ~GraphicsQuality() = default;
    // An index into the renderer's quality levels (engine/render/quality.hpp).
    virtual void set_quality_level(int index) = 0;
};

}  // namespace talmesa
