/*
 * Drives the cloud dome and the clock label, both from the day/night manager. CloudsDome copies
 * its settings into the material on every update, so a changed field shows on the next frame.
 * DisplayTime looks up its manager in start() and then rewrites the label each frame.
 */
#include "environment/CloudsDome.h"

#include "environment/TimeOfDay.h"
#include "host/render/Asset.h"
#include "host/render/Material.h"
#include "host/render/Texture2D.h"
#include "host/ui/Graphic.h"

HOST_REGISTER(CloudsDome)
HOST_REGISTER(DisplayTime)

using namespace host;

void CloudsDome::update() {
    TimeOfDayManager* tod = TOD_Manager.get();
    SceneObject* p = player.get();
    // All four are needed; if one is missing, the dome stays put and the material keeps its last
    // values.
    if (!tod || !p || !material || !cloudsTexture) return;
    transform().setPosition(p->transform().position());
    // The gradient runs from 0 to 1 over the day, so hour 18 reads it at 0.75.
    material->setColor("_CloudsColor", cloudsColorGradient.evaluate(tod->timeline / 24.0f));
    material->setTexture("_CloudsTex", cloudsTexture);
    material->setVector("_CloudsSize", {cloudsSize.x, cloudsSize.y, 0, 0});
    material->setVector("_CloudsOffset", {cloudsOffset.x, cloudsOffset.y, 0, 0});
    material->setVector("_CloudsSpeed", {cloudsSpeed.x, cloudsSpeed.y, 0, 0});
    material->setFloat("_Sharpness", sharpness);
    material->setFloat("_Density", density);
    material->setFloat("_CloudsShadow", cloudsShadow);
}

void CloudsDome::describe(TypeBuilder<CloudsDome>& t) {
    t.field("TOD_Manager", &CloudsDome::TOD_Manager)
        .field("player", &CloudsDome::player)
        .field("cloudsSize", &CloudsDome::cloudsSize)
        .field("cloudsOffset", &CloudsDome::cloudsOffset)
        .field("cloudsSpeed", &CloudsDome::cloudsSpeed)
        .field("sharpness", &CloudsDome::sharpness)
        .field("cloudsColorGradient", &CloudsDome::cloudsColorGradient)
        .field("density", &CloudsDome::density)
        .field("cloudsShadow", &CloudsDome::cloudsShadow);
    assetField(t, "material", &CloudsDome::material);
    assetField(t, "cloudsTexture", &CloudsDome::cloudsTexture);
}

// Cuts off the fraction instead of rounding: 7.9 gives "07" and 12.4 gives "12". Negative values
// are not padded.
static std::string twoDigits(float v) {
    int n = static_cast<int>(v);
    std::string s = std::to_string(n);
    return v >= 0 && v < 10 ? "0" + s : s;
}

std::string DisplayTime::GetTimeString() const {
    const TimeOfDayManager* m = m_TODManager.get();
    if (!m) return "";
    return twoDigits(m->Hour) + ":" + twoDigits(m->Minute);
}

void DisplayTime::start() {
    // Replaces a manager assigned earlier with the one on this same object; if there is none,
    // update() leaves the label alone.
    m_TODManager = getComponent<TimeOfDayManager>();
}

void DisplayTime::update() {
    Text* t = timeText.get();
    if (t && m_TODManager) t->setText(GetTimeString());
}

void DisplayTime::describe(TypeBuilder<DisplayTime>& t) {
    t.field("timeText", &DisplayTime::timeText).field("m_TODManager", &DisplayTime::m_TODManager);
}
