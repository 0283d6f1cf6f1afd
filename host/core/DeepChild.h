// Descendant search by exact name: a direct child first, then each child's subtree in child order;
// the node itself is never tested.
#pragma once

#include <string_view>

namespace host {

class Transform;

Transform* findDeepChild(const Transform& node, std::string_view name);

}  // namespace host
