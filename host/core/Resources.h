// Template objects by name, for code that loads "the game's resources": the ones the game or a test
// registers as builders, else "templates/<name>.json" of the content folder (one object description
// in scene form). Each is built once per world, inactive and kept across scene loads, so it runs
// nothing and is only there to be copied.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/core/Object.h"

namespace host {

class World;

class Resources {
public:
    using Builder = std::function<SceneObject*(World&)>;  // makes the template's root in that world

    static void registerTemplate(std::string name, Builder build);  // replaces a builder of that name
    static void unregisterTemplate(std::string_view name);
    static bool hasTemplate(std::string_view name);  // a builder or a content file of that name

    // The template of that name in the current world, built on first use; null (warned once per
    // name) when there is none or it cannot be made.
    static SceneObject* loadTemplate(std::string_view name);
};

}  // namespace host
