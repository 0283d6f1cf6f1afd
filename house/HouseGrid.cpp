/*
 * Keeps the painted cell grid of a house and the edits made to it, and removes what a build has
 * generated from it. Editor flags are turned into actions by validate(), whose size changes build
 * a new grid and copy the old cells across. Painting goes through clampedFloor(), because the
 * current floor may lie beyond the floors that exist. The grid and the room markers can be written
 * out as commented text for the clipboard. The static polygon and box helpers at the end supply
 * the wall directions and offsets used to place furniture.
 */
#include "house/HouseGrid.h"

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/physics/Rigidbody.h"
#include "house/Polyline.h"
#include "house/UBrush.h"
#include "host/ui/Clipboard.h"

namespace house {

HOST_REGISTER(RoomDef)
HOST_REGISTER(StairsDef)
HOST_REGISTER(HouseRoom)
HOST_REGISTER(HouseShell)
HOST_REGISTER(FurnitureRoomIndex)
HOST_REGISTER(HouseGrid)

const host::Color HouseGrid::g_colors[4] = {host::Color::red(), host::Color::green(), host::Color::blue(),
                                            host::Color::yellow()};

// A static inside the function is built on first use, so the list is ready whichever caller comes
// first. start() adds a house and onDestroy() takes it out.
std::vector<host::Ref<HouseGrid>>& HouseGrid::allHouseGrids() {
    static std::vector<host::Ref<HouseGrid>> all;
    return all;
}

// The bExtend_, bShrink_, bAddNextFloor_ and bRemoveLastFloor flags are exposed as ordinary
// booleans, but act as push buttons: validate() sees one set, clears it and runs its action.
void HouseGrid::describe(host::TypeBuilder<HouseGrid>& t) {
    t.field("step", &HouseGrid::step)
        .field("foundationHeight", &HouseGrid::foundationHeight)
        .field("lowWallHeight", &HouseGrid::lowWallHeight)
        .field("highWallHeight", &HouseGrid::highWallHeight)
        .field("defaultWindowYDown", &HouseGrid::defaultWindowYDown)
        .field("defaultWindowYUp", &HouseGrid::defaultWindowYUp)
        .field("windowsType", &HouseGrid::windowsType)
        .field("windowGenMode", &HouseGrid::windowGenMode)
        .field("bLastFloorIsRoof", &HouseGrid::bLastFloorIsRoof)
        .field("lastFloorRoofType", &HouseGrid::lastFloorRoofType)
        .field("bMergePolys", &HouseGrid::bMergePolys)
        .field("bBuildBSP", &HouseGrid::bBuildBSP)
        .field("bAlwaysSplitWinding", &HouseGrid::bAlwaysSplitWinding)
        .field("bMergeWindowBrushesIntoBaseBSP", &HouseGrid::bMergeWindowBrushesIntoBaseBSP)
        .field("bUseBrushesForStairs", &HouseGrid::bUseBrushesForStairs)
        .field("bUseBrushesForLadders", &HouseGrid::bUseBrushesForLadders)
        .field("bBuildDebugRoomShapes", &HouseGrid::bBuildDebugRoomShapes)
        .field("bShowDebugOutlinePolygons", &HouseGrid::bShowDebugOutlinePolygons)
        .field("bDisableVis", &HouseGrid::bDisableVis)
        .field("bVisible", &HouseGrid::bVisible)
        .field("debug_furnitureRepeats", &HouseGrid::debug_furnitureRepeats)
        .field("currentFloor", &HouseGrid::currentFloor)
        .field("plugin", &HouseGrid::plugin)
        .field("bFullBuild", &HouseGrid::bFullBuild)
        .field("bReapplyRoomMaterials", &HouseGrid::bReapplyRoomMaterials)
        .field("bCopyTxtToClipboard", &HouseGrid::bCopyTxtToClipboard)
        .field("bClearBuild", &HouseGrid::bClearBuild)
        .field("bResetAll", &HouseGrid::bResetAll)
        .field("bExtend_Rightx5", &HouseGrid::bExtend_Rightx5)
        .field("bExtend_Leftx5", &HouseGrid::bExtend_Leftx5)
        .field("bExtend_Rightx10", &HouseGrid::bExtend_Rightx10)
        .field("bExtend_Leftx10", &HouseGrid::bExtend_Leftx10)
        .field("bExtend_Downx5", &HouseGrid::bExtend_Downx5)
        .field("bExtend_Upx5", &HouseGrid::bExtend_Upx5)
        .field("bExtend_Downx10", &HouseGrid::bExtend_Downx10)
        .field("bExtend_Upx10", &HouseGrid::bExtend_Upx10)
        .field("bAddNextFloor_Empty", &HouseGrid::bAddNextFloor_Empty)
        .field("bAddNextFloor_CopyLast", &HouseGrid::bAddNextFloor_CopyLast)
        .field("bRemoveLastFloor", &HouseGrid::bRemoveLastFloor)
        .field("bShrink_Rightx5", &HouseGrid::bShrink_Rightx5);
    // The painted grid, stored with the scene; data that does not fit its sizes is refused.
    host::FieldInfo g = host::makeField<HGridData>("grid", host::MarkNone);
    // A house without a grid yields an empty value, which the setter below turns back into no
    // grid.
    g.get = [](const void* base) {
        const HouseGrid* hg = host::reflectedSelf<HouseGrid>(base);
        return hg->grid ? host::toValue(*hg->grid) : host::Value();
    };
    g.set = [](void* base, const host::Value& v) {
        HouseGrid* hg = host::reflectedSelf<HouseGrid>(base);
        if (v.isNone()) {
            hg->grid.reset();
            return true;
        }
        // Parsed into a temporary first, so refused data leaves the present grid as it was.
        HGridData parsed;
        if (!host::fromValue(v, parsed) || !parsed.isConsistent()) return false;
        hg->grid = std::move(parsed);
        return true;
    };
    // Added by hand rather than through field(), because this entry carries its own getter and
    // setter.
    t.info().fields.push_back(std::move(g));
    t.method("TestFullBuild", &HouseGrid::TestFullBuild).method("CopyTxtToClipboard", &HouseGrid::copyToClipboard);
}

void HouseGrid::start() {
    matchDoorRefs();
    allocGridIfNeeded();
    allHouseGrids().push_back(host::Ref<HouseGrid>(this));
}

void HouseGrid::onDestroy() {
    auto& all = allHouseGrids();
    // Also drops references that have gone empty, not just the one to this house.
    std::erase_if(all, [this](const host::Ref<HouseGrid>& r) { return !r || r.get() == this; });
}

// No grid counts as one floor, which lets clampedFloor() return 0 instead of working with an upper
// limit of -1.
int HouseGrid::getTotalFloors() const {
    return grid ? grid->floorCount() : 1;
}

// Leaves currentFloor itself unchanged. After going from three floors to two, a currentFloor of 2
// is read as 1.
int HouseGrid::clampedFloor() const {
    return std::clamp(currentFloor, 0, getTotalFloors() - 1);
}

// ---- editing ----

void HouseGrid::validate() {
    // Replaces a grid that exists but has no width; a missing grid is left alone here and is made
    // by allocGridIfNeeded().
    if (grid && grid->w == 0) grid = HGridData(20, 20, 1);
    struct Button {
        bool HouseGrid::*flag;
        const char* name;  // logged; null: silent
        void (*run)(HouseGrid&);
    };
    // Ties each flag to its action; the lambdas capture nothing, which is what lets them be stored
    // as plain function pointers. If several flags are set at once, their actions run in table
    // order.
    static const Button buttons[] = {
        {&HouseGrid::bExtend_Rightx5, "Extend_Rightx5", [](HouseGrid& g) { g.extendRight(5); }},
        {&HouseGrid::bExtend_Rightx10, "Extend_Rightx10", [](HouseGrid& g) { g.extendRight(10); }},
        {&HouseGrid::bExtend_Leftx5, "Extend_Leftx5", [](HouseGrid& g) { g.extendLeft(5); }},
        {&HouseGrid::bExtend_Leftx10, "Extend_Leftx10", [](HouseGrid& g) { g.extendLeft(10); }},
        {&HouseGrid::bExtend_Upx5, "Extend_Upx5", [](HouseGrid& g) { g.extendUp(5); }},
        {&HouseGrid::bExtend_Upx10, "Extend_Upx10", [](HouseGrid& g) { g.extendUp(10); }},
        {&HouseGrid::bExtend_Downx5, "Extend_Downx5", [](HouseGrid& g) { g.extendDown(5); }},
        {&HouseGrid::bExtend_Downx10, "Extend_Downx10", [](HouseGrid& g) { g.extendDown(10); }},
        {&HouseGrid::bShrink_Rightx5, "Shrink_Rightx5", [](HouseGrid& g) { g.shrinkRight(5); }},
        {&HouseGrid::bAddNextFloor_Empty, "AddNextFloor_Empty", [](HouseGrid& g) { g.addNextFloor(false); }},
        {&HouseGrid::bAddNextFloor_CopyLast, "AddNextFloor_CopyLast",
         [](HouseGrid& g) { g.addNextFloor(true); }},
        {&HouseGrid::bRemoveLastFloor, "RemoveLastFloor", [](HouseGrid& g) { g.removeLastFloor(); }},
        {&HouseGrid::bResetAll, nullptr,
         [](HouseGrid& g) {
             // The grid has to go first, as allocGridIfNeeded() does nothing while one exists.
             g.grid.reset();
             g.allocGridIfNeeded();
         }},
        {&HouseGrid::bClearBuild, nullptr, [](HouseGrid& g) { g.clearBuild(); }},
        {&HouseGrid::bCopyTxtToClipboard, nullptr, [](HouseGrid& g) { g.copyToClipboard(); }},
        {&HouseGrid::bFullBuild, nullptr, [](HouseGrid& g) { g.TestFullBuild(); }},
    };
    for (const Button& b : buttons) {
        if (!(this->*b.flag)) continue;
        // Cleared before the action runs, so that a validate() reached from within the action
        // would not start it a second time.
        this->*b.flag = false;
        if (b.name) host::Log::info(b.name);
        b.run(*this);
    }
}

namespace {
// A new grid of the given size, every cell Outside, with the old cell (i, j, f) at (i+dx, j+dy, f).
HGridData resized(const HGridData& old, int nw, int nh, int nfloors, int dx, int dy) {
    HGridData g(nw, nh, nfloors);
    // The smaller floor count bounds the copy, so removed floors are dropped and added ones stay
    // Outside. Columns are not bounded in the same way: cells that land outside the new size are
    // ignored by set(), and this is how shrinking cuts them off.
    for (int f = 0; f < std::min(nfloors, old.floorCount()); ++f)
        for (int j = 0; j < old.h; ++j)
            for (int i = 0; i < old.w; ++i) g.set(i + dx, j + dy, f, old.get(i, j, f));
    return g;
}
}  // namespace

// New columns go on at the high end, so existing cells keep their indices and the house need not
// move.
void HouseGrid::extendRight(int n) {
    if (grid) grid = resized(*grid, grid->w + n, grid->h, grid->floorCount(), 0, 0);
}

// New columns come in at index 0, so old cells move up by n and the house moves back by n steps to
// make up for it. With n = 5, old column 0 becomes column 5, and 5 * step - 5 * step leaves it
// where it stood.
void HouseGrid::extendLeft(int n) {
    if (!grid) return;
    grid = resized(*grid, grid->w + n, grid->h, grid->floorCount(), n, 0);
    transform().setPosition(transform().position() + host::Vector3(-n * step, 0, 0));
}

void HouseGrid::extendUp(int n) {
    if (grid) grid = resized(*grid, grid->w, grid->h + n, grid->floorCount(), 0, 0);
}

// The counterpart of extendLeft() for rows: cells move up by n in j and the house moves back along
// z.
void HouseGrid::extendDown(int n) {
    if (!grid) return;
    grid = resized(*grid, grid->w, grid->h + n, grid->floorCount(), 0, n);
    transform().setPosition(transform().position() + host::Vector3(0, 0, -n * step));
}

void HouseGrid::shrinkRight(int n) {
    if (!grid) return;
    // At least one column remains: a width of 4 less 5 would be -1 and becomes 1. What was painted
    // in the removed columns is lost.
    int nw = grid->w - n;
    grid = resized(*grid, nw > 0 ? nw : 1, grid->h, grid->floorCount(), 0, 0);
}

void HouseGrid::addNextFloor(bool bCopyLast) {
    if (!grid) return;
    const int floors = grid->floorCount() + 1;
    HGridData g = resized(*grid, grid->w, grid->h, floors, 0, 0);
    // Going from two floors to three, floors is 3, so the new floor 2 is filled from floor 1.
    // Without copying, the new floor stays Outside.
    if (bCopyLast && floors >= 2)
        for (int j = 0; j < g.h; ++j)
            for (int i = 0; i < g.w; ++i) g.set(i, j, floors - 1, g.get(i, j, floors - 2));
    grid = std::move(g);
    // Lands on the new floor if the top one was current, otherwise on the next one up.
    ++currentFloor;
}

// The last remaining floor is kept. currentFloor is not adjusted here, so it can point past the
// top until it is read through clampedFloor().
void HouseGrid::removeLastFloor() {
    if (!grid) return;
    if (grid->floorCount() <= 1) {
        host::Log::info("Can't remove, house has only one floor");
        return;
    }
    grid = resized(*grid, grid->w, grid->h, grid->floorCount() - 1, 0, 0);
}

void HouseGrid::toggle(int i, int j, GridCellType prefType) {
    if (!grid) return;
    switch (prefType) {
        // These two values are not painted into a cell; picking one flips the cell instead.
        case GridCellType::Forbidden:
        case GridCellType::SpecialNotOutside:
            toggle(i, j);
            return;
        default:
            grid->set(i, j, clampedFloor(), prefType);  // out-of-grid paints are ignored
    }
}

void HouseGrid::toggle(int i, int j) {
    if (!grid) return;
    const int f = clampedFloor();
    // Anything other than Empty becomes Empty, so an Outside cell turns Empty on the first click
    // and Wall on the second.
    grid->set(i, j, f, grid->get(i, j, f) == GridCellType::Empty ? GridCellType::Wall : GridCellType::Empty);
}

void HouseGrid::viewFloor(int fc) {
    // Limits the upper end alone; a negative floor is stored as given and read as 0 by
    // clampedFloor().
    currentFloor = fc >= getTotalFloors() ? getTotalFloors() - 1 : fc;
}

// Gives a house without a grid a single closed room: 36 Wall cells round the border and 64 Empty
// ones inside. An existing grid is never overwritten.
void HouseGrid::allocGridIfNeeded() {
    if (grid) return;
    HGridData g(10, 10, 1);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
            g.set(i, j, 0, (i == 0 || j == 0 || i == 9 || j == 9) ? GridCellType::Wall : GridCellType::Empty);
    grid = std::move(g);
}

namespace {
// Children a designer places (markers, cutters) as opposed to generated ones.
bool isDesignerObject(const host::SceneObject& o) {
    // Any one of these four components on the object itself is enough. A direct child without them
    // counts as generated, even if it was added by hand, and is destroyed by clearBuild().
    return o.getComponent<RoomDef>() || o.getComponent<StairsDef>() || o.getComponent<CutMeFromParent>() ||
           o.getComponent<Polyline>();
}
}  // namespace

// The house counts as built as soon as one direct child is not a designer's.
bool HouseGrid::isInstantiated() const {
    for (host::Transform* c : transform().children())
        if (!isDesignerObject(c->sceneObject())) return true;
    return false;
}

// Takes the house back to its unbuilt state while keeping the painted grid and the designer's
// markers, so it can be built again from the same input.
void HouseGrid::clearBuild() {
    mainBrush.reset();
    foundationBrush.reset();
    if (host::Rigidbody* body = getComponent<host::Rigidbody>()) host::destroyNow(body);
    // Gathered first and destroyed afterwards, because destroying a child while walking the list
    // of children could change that list under the loop.
    std::vector<host::SceneObject*> generated;
    for (host::Transform* c : transform().children())
        if (!isDesignerObject(c->sceneObject())) generated.push_back(&c->sceneObject());
    for (host::SceneObject* o : generated) host::destroyNow(o);
    hRooms.clear();
    windows.clear();
    doors.clear();
    walls.clear();
    doorInfos.clear();
    portals.clear();
    bsp.reset();
    // Reset so that these no longer refer to objects destroyed above; until lod0 is set again,
    // placeFurniture() leaves new pieces without a parent.
    lod0 = {};
    lod1 = {};
    lod0Transform = {};
    lod1Transform = {};
}

void HouseGrid::copyToClipboard() {
    HouseGridWriteText w;
    writeToStream(w);
    host::Clipboard::setText(w.s);
}

// Writes the floor count and sizes first, then the cells, then the rooms, each list after its
// count. The comments are for human readers and the numbers carry the data. Without a grid the
// figures are those of a default HGridData.
void HouseGrid::writeToStream(HouseGridWriteStream& ws) const {
    const HGridData empty;
    const HGridData& g = grid ? *grid : empty;
    ws.writeLineComment("levels");
    ws.writeInt(g.floorCount());
    ws.writeLineComment("sizeX");
    ws.writeInt(g.w);
    ws.writeLineComment("sizeY");
    ws.writeInt(g.h);
    ws.writeLineComment("data");
    for (int f = 0; f < g.floorCount(); ++f) {
        ws.writeLineComment("floor " + std::to_string(f));
        // Cells go out column by column: each text line holds one i with all its j values, so a 10
        // by 10 floor gives ten lines of ten numbers.
        for (int i = 0; i < g.w; ++i) {
            for (int j = 0; j < g.h; ++j) ws.writeByte(static_cast<uint8_t>(g.get(i, j, f)));
            // No break after the last column, since the comment that follows ends the open line
            // itself.
            if (i + 1 < g.w) ws.markNewLine();
        }
    }
    ws.writeLineComment("rooms");
    ws.writeLineComment("roomCount");
    std::vector<RoomDef*> defs = sceneObject().getComponentsInChildren<RoomDef>(false);
    ws.writeInt(static_cast<int>(defs.size()));
    for (size_t k = 0; k < defs.size(); ++k) {
        ws.writeLineComment("room " + std::to_string(k));
        ws.writeByte(static_cast<uint8_t>(defs[k]->type));
        ws.writeVec3(defs[k]->transform().position());
    }
}

// ---- text writer ----

void HouseGrid::HouseGridWriteText::value(const std::string& v) {
    if (bWantsSpace) s += ' ';
    s += v;
    bWantsSpace = true;
}
void HouseGrid::HouseGridWriteText::writeFloat(float f) {
    value(host::text::formatFloat(f));
}
void HouseGrid::HouseGridWriteText::writeInt(int i) {
    value(std::to_string(i));
}
void HouseGrid::HouseGridWriteText::writeByte(uint8_t b) {
    // The byte is widened to a number here, so 7 is written as the digit 7 and not as a character.
    value(std::to_string(b));
}
void HouseGrid::HouseGridWriteText::writeVec3(host::Vector3 v) {
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
}
void HouseGrid::HouseGridWriteText::markNewLine() {
    s += '\n';
    // Without this the first value on the next line would start with a space.
    bWantsSpace = false;
}
void HouseGrid::HouseGridWriteText::writeLineComment(const std::string& t) {
    // Closes a line that already holds values, as the comment must not share it; at the start of a
    // line nothing is added, which avoids blank lines.
    if (bWantsSpace) s += '\n';
    s += "// " + t + "\n";
    bWantsSpace = false;
}

// ---- placement helpers ----

std::vector<host::Vector3> HouseGrid::calcNormalsForPolyXZ(const std::vector<host::Vector3>& poly) {
    std::vector<host::Vector3> out;
    const size_t n = poly.size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        host::Vector3 d = poly[i] - poly[(i + 1) % n];
        d.y = 0;
        out.push_back(host::Vector3::cross(d.normalized(), host::Vector3::up()));
    }
    return out;
}

// Uses the same edge numbering as calcNormalsForPolyXZ(), so the two results can be read side by
// side. Height differences are left out of the length.
std::vector<float> HouseGrid::calcEdgeLensPolyXZ(const std::vector<host::Vector3>& poly) {
    std::vector<float> out;
    const size_t n = poly.size();
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        host::Vector3 d = poly[i] - poly[(i + 1) % n];
        d.y = 0;
        out.push_back(d.magnitude());
    }
    return out;
}

// Expects a unit vector and names the axis it mostly follows; 0.9 accepts directions up to about
// 25 degrees off x or z. Whatever matches neither is reported as y, so a diagonal wall at 45
// degrees, with about 0.71 in both, gives axis 1.
void HouseGrid::determineAxisAndDirection(host::Vector3 v, int& axis, bool& bNeg) {
    if (std::abs(v.x) > 0.9f) {
        axis = 0;
        bNeg = v.x < 0;
    } else if (std::abs(v.z) > 0.9f) {
        axis = 2;
        bNeg = v.z < 0;
    } else {
        axis = 1;
        bNeg = v.y < 0;
    }
}

// Returns the signed coordinate of the box face on the given side. For a box centred on the origin
// and 1 deep, the negative z side gives -0.5, of which the caller takes the absolute value as a
// distance; that holds while the origin lies within the box.
float HouseGrid::findOfs(const host::Bounds& bb, int axis, bool bNeg) {
    return bNeg ? bb.min()[axis] : bb.max()[axis];
}

}  // namespace house
