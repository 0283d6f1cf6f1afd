#include "geometry/Material.h"

#include <map>

namespace geom {

MaterialPtr wrapMaterial(const std::shared_ptr<host::Material>& m) {
    if (!m) return nullptr;
    // A live wrapper holds its render material, so an address in use is never reused meanwhile.
    static std::map<const host::Material*, std::weak_ptr<HostMaterial>> wrappers;
    std::weak_ptr<HostMaterial>& slot = wrappers[m.get()];
    if (auto w = slot.lock()) return w;
    auto w = std::make_shared<HostMaterial>(m);
    slot = w;
    // Forget the wrappers nobody uses any more, so the table stays small.
    for (auto it = wrappers.begin(); it != wrappers.end();)
        it = it->second.expired() ? wrappers.erase(it) : ++it;
    return w;
}

}  // namespace geom
