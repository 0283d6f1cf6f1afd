// Once a frame: picks the house the camera stands in, walks its rooms through open holes with ever
// narrower frustums, and decides from the outside holes it saw which other houses stay shown.
#pragma once

#include "host/core/Object.h"
#include "host/core/Reflection.h"
#include "house/Frustum2.h"

namespace host {
class Camera;
}

namespace house {

class HouseGrid;

#define HOUSE_VIS_TYPE(X)                         \
    X(None, 0)                                    \
    X(OnlyCurrentHouse, 1)                        \
    X(OnlyCurrentHouseAndOthersWhileInside, 2)    \
    X(AllHousesButOnlyBounds, 3)                  \
    X(MaxVisTypes, 4)
HOST_ENUM(VisType, int32_t, HOUSE_VIS_TYPE)

class HouseVisManager : public host::Component {
    HOST_COMPONENT(HouseVisManager, host::Component)
public:
    FrustumAllocator allocatorShared, allocatorCamHouse;
    host::Ref<HouseGrid> camHouse;
    VisType visType = VisType::None;
    host::Vector3 v3FrontTopLeft, v3FrontTopRight, v3FrontBottomLeft, v3FrontBottomRight;
    host::Vector3 v3BackTopLeft, v3BackTopRight, v3BackBottomLeft, v3BackBottomRight;
    int markCount = 0;

    HouseVisManager() = default;
    // A copy takes the settings; pools and per-frame state start empty.
    HouseVisManager(const HouseVisManager& o) : host::Component(o), visType(o.visType) {}

    static void describe(host::TypeBuilder<HouseVisManager>& t);
    void update() override;

    // The visibility step for one camera; update() runs it for the main camera.
    void runFor(host::Camera& camera);
    void showAllHousesExceptCamHouse();
    void hideEverythingOutside();
    void callRunVis_seeThroughHousePortals();
    void callRunVis_outsideAllHouses();
    void debugDrawBounds(const host::Bounds& box, const host::Color& colour, float time);

private:
    host::Camera* m_camera = nullptr;  // of the step running now
    host::Vector3 m_corners[4];        // its far view corners, world space
};

}  // namespace house
