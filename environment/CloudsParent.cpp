/*
 * Switches the cloud layers by the quality setting and tints them between day and night. The
 * setting decides whether the whole object is active, and iClouds remembers it.
 * updateCloudsColor() then picks the sphere or the plane pair and blends the colours.
 */
#include "environment/CloudsParent.h"

#include <algorithm>

#include "environment/Settings.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"

HOST_REGISTER(CloudsParent)

using namespace host;

void CloudsParent::awake() {
    Singleton = this;
    // The materials come from the two spheres alone, so the planes follow the tint only where they
    // share them.
    if (MeshRenderer* r = sphere_low.get()) matLow = r->sharedMaterial();
    if (MeshRenderer* r = sphere_high.get()) matHigh = r->sharedMaterial();
    // Invoked by name, so the string must match the one registered in describe().
    world().invoke(*this, "recheckCloudsSetting", 0.1f);
    world().invoke(*this, "recheckCloudsSetting", 0.5f);
}

void CloudsParent::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void CloudsParent::onCloudsDrawSettingChanged() {
    iClouds = Settings::Get_CloudsQuality();
    // Quality 0 switches the clouds off and any other value on; iClouds is updated even when no
    // instance exists.
    if (CloudsParent* c = Singleton.get()) c->sceneObject().setActive(iClouds != 0);
}

void CloudsParent::recheckCloudsSetting() {
    onCloudsDrawSettingChanged();
}

void CloudsParent::updateCloudsColor(float nightFrac, float zfar, Vector3 p, float deltaTime) {
    if (iClouds == 0) return;
    auto show = [](const Ref<MeshRenderer>& r, bool on) {
        if (MeshRenderer* m = r.get()) m->sceneObject().setActive(on);
    };
    if (type == CloudsType::Spherical) {
        show(sphere_low, true);
        show(sphere_high, true);
        show(plane_low, false);
        show(plane_high, false);
        // Grows with the view distance: a zfar of 500 gives a scale of 6000.
        const float s = zfar * 2 * 6;
        for (const auto* r : {&sphere_low, &sphere_high})
            if (MeshRenderer* m = r->get()) m->transform().setLocalScale({s, s, s});
    } else if (type == CloudsType::Planar) {
        show(sphere_low, false);
        show(sphere_high, false);
        show(plane_low, true);
        show(plane_high, true);
        transform().setPosition(p);
    }
    // Moves the current colours slowly towards the defaults: a 0.02 second frame covers a
    // thousandth of the gap. The cap keeps a very long frame from overshooting.
    const float k = std::min(1.0f, deltaTime * 0.05f);
    curHighColor = Color::lerp(curHighColor, defaultHighColor, k);
    curLowColor = Color::lerp(curLowColor, defaultLowColor, k);
    // A nightFrac of 1 shows the current day colours, 0 the full night colours, and 0.25 is three
    // quarters of the way to night.
    const float t = 1 - nightFrac;
    if (matLow) matLow->setColor(Color::lerp(curLowColor, nightLowColor, t));
    if (matHigh) matHigh->setColor(Color::lerp(curHighColor, nighttHighColor, t));
}

void CloudsParent::describe(TypeBuilder<CloudsParent>& t) {
    t.field("type", &CloudsParent::type)
        .field("sphere_low", &CloudsParent::sphere_low)
        .field("sphere_high", &CloudsParent::sphere_high)
        .field("plane_low", &CloudsParent::plane_low)
        .field("plane_high", &CloudsParent::plane_high)
        .field("defaultLowColor", &CloudsParent::defaultLowColor)
        .field("defaultHighColor", &CloudsParent::defaultHighColor)
        .field("nightLowColor", &CloudsParent::nightLowColor)
        .field("nighttHighColor", &CloudsParent::nighttHighColor)
        .method("recheckCloudsSetting", &CloudsParent::recheckCloudsSetting);
}
