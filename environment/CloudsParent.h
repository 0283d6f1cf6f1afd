// The map's two-layer cloud cover, a low and a high layer drawn as two spheres around the scene or
// as two planes above the player. The weather manager drives it every frame: it sizes or moves the
// layers and fades each layer's colour between its day and its night colour.
#pragma once

#include <cstdint>
#include <memory>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {
class Material;
class MeshRenderer;
}  // namespace host

#define CLOUDS_TYPE_LIST(X) X(Spherical, 0) X(Planar, 1)
HOST_ENUM(CloudsType, int32_t, CLOUDS_TYPE_LIST)

class CloudsParent : public host::Component {
    HOST_COMPONENT(CloudsParent, host::Component)
public:
    static inline host::Ref<CloudsParent> Singleton;
    static inline int32_t iClouds = 0;  // the cloud quality; 0 is off

    CloudsType type = CloudsType::Spherical;
    host::Ref<host::MeshRenderer> sphere_low, sphere_high, plane_low, plane_high;
    std::shared_ptr<host::Material> matLow, matHigh;  // the spheres' shared materials
    host::Color defaultLowColor{1, 1, 1, 50 / 255.0f};
    host::Color defaultHighColor{1, 1, 1, 220 / 255.0f};
    host::Color nightLowColor{0.1f, 0.1f, 0.1f, 50 / 255.0f};
    host::Color nighttHighColor{0.2f, 0.2f, 0.2f, 220 / 255.0f};
    host::Color curLowColor{0, 0, 0, 0};
    host::Color curHighColor{0, 0, 0, 0};

    // nightFrac: 1 in full day, 0 in full night; zfar: the current far distance.
    void updateCloudsColor(float nightFrac, float zfar, host::Vector3 p, float deltaTime);
    static void onCloudsDrawSettingChanged();
    void recheckCloudsSetting();

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<CloudsParent>& t);
};
