#pragma once
// Hangs its object under a scene object found by name, before the first frame.
#include <string>

#include "engine/core/component.hpp"

namespace talmesa {

class ParentToNamedObject : public Component {
public:
    std::string Parent_name;

    void start() override;
};

}  // namespace talmesa
