// Roofs over the top floor's footprint: cutters remove the block above the slopes, thin slabs
// make the visible roof.
#include "house/HouseGrid.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dBounds;
using geom::dVec3;

namespace {

constexpr double kGableOverhang = 0.35;  // [Units: m] past both ends of the ridge
constexpr double kEaveExtension = 0.5;   // [Units: m] the slabs reach this far past the eaves
constexpr double kSlabThickness = 0.2;   // [Units: m]
constexpr double kCutterHeight = 10;     // [Units: m] everything this far above a slope goes
constexpr double kHighEaves = 2.6;       // [Units: m] eave height of the "High" lean-to roofs

std::vector<dVec3> raised(const std::vector<dVec3>& frame, double h) {
    std::vector<dVec3> r = frame;
    for (dVec3& p : r) p.y += h;
    return r;
}

}  // namespace

void HouseGrid::generateRoof() {
    const int last = getTotalFloors() - 1;
    for (const BrushPtr& b : nonOutsides)
        if (b->floorIndex == last) generateRoofBrushes(*b);
}

void HouseGrid::generateRoofBrushes(Brush& br) {
    br.recalcMyBounds();
    const dBounds& bb = br.myBB;
    const dVec3 size = bb.getSizes();
    const dVec3 c = bb.getCenter();
    const int d = size.x > size.z ? 0 : 2;  // ridge axis
    const int e = d == 0 ? 2 : 0;

    double ridgeE = c[e];
    switch (lastFloorRoofType) {
        case RoofType::ShapeRight:
        case RoofType::ShapeRightHigh: ridgeE = bb.maxs[e]; break;
        case RoofType::ShapeLeft:
        case RoofType::ShapeLeftHigh: ridgeE = bb.mins[e]; break;
        default: break;
    }
    const bool high = lastFloorRoofType == RoofType::ShapeRightHigh || lastFloorRoofType == RoofType::ShapeLeftHigh;
    const double eaveY = high ? bb.mins.y + kHighEaves : bb.mins.y;
    auto at = [&](double vd, double ve, double y) {
        dVec3 p;
        p.set(d, vd);
        p.set(e, ve);
        p.y = y;
        return p;
    };
    const double d0 = bb.mins[d] - kGableOverhang, d1 = bb.maxs[d] + kGableOverhang;
    const dVec3 P0 = at(d0, bb.mins[e], eaveY), P1 = at(d1, bb.mins[e], eaveY);
    const dVec3 P2 = at(d1, bb.maxs[e], eaveY), P3 = at(d0, bb.maxs[e], eaveY);
    const dVec3 R0 = at(d0, ridgeE, bb.maxs.y), R1 = at(d1, ridgeE, bb.maxs.y);

    std::vector<dVec3> frameA = {R0, R1, P1, P0}, frameB = {R0, R1, P2, P3};
    // Cutters first: they follow the slope to the eaves, without the extension.
    BrushPtr cutterA = Brush::fromTwoFrames(frameA, raised(frameA, kCutterHeight));
    BrushPtr cutterB = Brush::fromTwoFrames(frameB, raised(frameB, kCutterHeight));
    for (std::vector<dVec3>* f : {&frameA, &frameB}) {
        const dVec3 u = ((*f)[3] - (*f)[0]).normalized();
        (*f)[2] += u * kEaveExtension;
        (*f)[3] += u * kEaveExtension;
    }
    BrushPtr slabA = Brush::fromTwoFrames(frameA, raised(frameA, kSlabThickness));
    BrushPtr slabB = Brush::fromTwoFrames(frameB, raised(frameB, kSlabThickness));
    const MaterialPtr roofMat = tryToFindRoofMat();
    const MaterialPtr underMat = tryToFindUnderRoofMat();
    const dVec3 below = (R0 + R1) * 0.5 - dVec3(0, 1, 0);
    for (const BrushPtr& s : {slabA, slabB}) {
        s->setAllSidesMaterial(roofMat);
        s->setFacingSidesMaterial(below, underMat);
    }
    switch (lastFloorRoofType) {
        case RoofType::None: break;
        case RoofType::ShapeV:
            roofs.push_back(slabB);
            roofs.push_back(slabA);
            roofCutters.push_back(cutterB);
            roofCutters.push_back(cutterA);
            break;
        case RoofType::ShapeVOnlyRight:
        case RoofType::ShapeRight:
        case RoofType::ShapeRightHigh:
            roofs.push_back(slabA);
            roofCutters.push_back(cutterA);
            break;
        case RoofType::ShapeVOnlyLeft:
        case RoofType::ShapeLeft:
        case RoofType::ShapeLeftHigh:
            roofs.push_back(slabB);
            roofCutters.push_back(cutterB);
            break;
    }
}

bool HouseGrid::raycastRoofCutters(geom::dRaycastHit& r) const {
    bool hit = false;
    for (const BrushPtr& c : roofCutters) hit |= c->internalCast(r);
    return hit;
}

}  // namespace house
