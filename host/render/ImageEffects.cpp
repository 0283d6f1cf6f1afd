#include "host/render/ImageEffects.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/render/Camera.h"

namespace host {

HOST_REGISTER(ImageEffect)
HOST_REGISTER(BlurEffect)
HOST_REGISTER(FisheyeEffect)
HOST_REGISTER(EdgeDetectionEffect)
HOST_REGISTER(VortexEffect)
HOST_REGISTER(SunShaftsEffect)

std::vector<const ImageEffect*> ImageEffect::activeOn(const Camera& camera) {
    std::vector<const ImageEffect*> out;
    if (!camera.sceneObject().activeInHierarchy()) return out;
    for (const auto& c : camera.sceneObject().components())
        if (auto* e = dynamic_cast<const ImageEffect*>(c.get()); e && e->enabled() && !e->isDestroyed())
            out.push_back(e);
    return out;
}

void BlurEffect::setIterations(int n) { m_iterations = std::clamp(n, 0, 10); }

void BlurEffect::setBlurSpread(float s) {
    if (!std::isfinite(s)) {
        Log::warning("BlurEffect: non-finite spread refused");
        return;
    }
    m_blurSpread = std::clamp(s, 0.0f, 1.0f);
}

void BlurEffect::describe(TypeBuilder<BlurEffect>& t) {
    t.field("iterations", &BlurEffect::m_iterations).field("blurSpread", &BlurEffect::m_blurSpread);
}

void FisheyeEffect::describe(TypeBuilder<FisheyeEffect>& t) {
    t.field("strengthX", &FisheyeEffect::strengthX).field("strengthY", &FisheyeEffect::strengthY);
}

void EdgeDetectionEffect::describe(TypeBuilder<EdgeDetectionEffect>& t) {
    t.field("mode", &EdgeDetectionEffect::mode)
        .field("lumThreshold", &EdgeDetectionEffect::lumThreshold)
        .field("sampleDist", &EdgeDetectionEffect::sampleDist)
        .field("edgesOnly", &EdgeDetectionEffect::edgesOnly)
        .field("edgesOnlyBgColor", &EdgeDetectionEffect::edgesOnlyBgColor);
}

void VortexEffect::describe(TypeBuilder<VortexEffect>& t) {
    t.field("radius", &VortexEffect::radius).field("angle", &VortexEffect::angle).field("center", &VortexEffect::center);
}

void SunShaftsEffect::describe(TypeBuilder<SunShaftsEffect>& t) {
    t.field("sunShaftIntensity", &SunShaftsEffect::sunShaftIntensity)
        .field("sunColor", &SunShaftsEffect::sunColor)
        .field("sunShaftBlurRadius", &SunShaftsEffect::sunShaftBlurRadius);
}

}  // namespace host
