/*
 * Recurses down the transform tree depth first, so a direct child wins over a deeper match under
 * an earlier sibling.
 */
#include "host/core/DeepChild.h"

#include "host/core/Object.h"

namespace host {

Transform* findDeepChild(const Transform& node, std::string_view name) {
    if (Transform* direct = node.find(name)) return direct;
    for (Transform* child : node.children())
        if (Transform* hit = findDeepChild(*child, name)) return hit;
    return nullptr;
}

}  // namespace host
