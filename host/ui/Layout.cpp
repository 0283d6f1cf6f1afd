/*
 * Sizes and places the rects of a tree from the sizes their components ask for. A rebuild runs
 * horizontal input, horizontal layout, vertical input and vertical layout, then syncs the
 * transforms. Input passes go from the children up and leave minimum, preferred and flexible
 * totals per axis in the groups; layout passes go from the parent down and hand out the real size.
 * The groups' m_children list is filled in the horizontal input pass, so that pass must come
 * first. Axis 0 is horizontal and axis 1 vertical throughout.
 */
#include "host/ui/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace host {

HOST_REGISTER(VerticalLayoutGroup)
HOST_REGISTER(HorizontalLayoutGroup)
HOST_REGISTER(GridLayoutGroup)
HOST_REGISTER(LayoutElement)
HOST_REGISTER(ContentSizeFitter)

// ---- utility ----

bool LayoutUtility::ignoresLayout(const SceneObject& obj) {
    // One enabled element with the flag is enough, whatever other elements on the object say.
    for (LayoutElement* e : obj.getComponents<LayoutElement>())
        if (e->enabled() && !e->isDestroyed() && e->ignoreLayout) return true;
    return false;
}

// Picks one value among the object's enabled layout sources: the highest priority wins, and equal
// priorities give the larger value. With 50 and 80 at priority 0 and 30 at priority 1 the answer
// is 30. The default is returned when no source has a say.
template <typename Get>
static float layoutProperty(RectTransform& rt, Get get, float defaultValue) {
    float value = defaultValue;
    int priority = INT_MIN;
    for (auto& c : rt.sceneObject().components()) {
        auto* src = dynamic_cast<LayoutSource*>(c.get());
        if (!src || c->isDestroyed() || !c->enabled()) continue;
        float v = get(*src);
        // A negative value means the source has no opinion, so it must not claim the priority
        // either.
        if (v < 0.0f) continue;
        int p = src->layoutPriority();
        if (p > priority) {
            priority = p;
            value = v;
        } else if (p == priority && v > value) {
            value = v;
        }
    }
    return value;
}

float LayoutUtility::getMinSize(RectTransform& rt, int axis) {
    return axis == 0 ? layoutProperty(
                           rt, [](LayoutSource& s) { return s.minWidth(); }, 0.0f)
                     : layoutProperty(
                           rt, [](LayoutSource& s) { return s.minHeight(); }, 0.0f);
}

// Each source's preferred size is first raised to its own minimum.
float LayoutUtility::getPreferredSize(RectTransform& rt, int axis) {
    float pref =
        axis == 0
            ? layoutProperty(
                  rt, [](LayoutSource& s) { return std::max(s.minWidth(), s.preferredWidth()); }, 0.0f)
            : layoutProperty(
                  rt, [](LayoutSource& s) { return std::max(s.minHeight(), s.preferredHeight()); }, 0.0f);
    // The minimum may come from a different source than the preferred size. If priority 1 gives
    // preferred 20 and no minimum, and priority 0 gives minimum 50, the lookup above finds 20 and
    // this raises it to 50.
    return std::max(pref, getMinSize(rt, axis));
}

float LayoutUtility::getFlexibleSize(RectTransform& rt, int axis) {
    return axis == 0 ? layoutProperty(
                           rt, [](LayoutSource& s) { return s.flexibleWidth(); }, 0.0f)
                     : layoutProperty(
                           rt, [](LayoutSource& s) { return s.flexibleHeight(); }, 0.0f);
}

// ---- rebuild ----

static bool takesPart(const SceneObject& obj) {
    return obj.activeInHierarchy() && !obj.isPendingDestroy();
}

template <typename T, typename F>
static void forEachOn(SceneObject& obj, F&& fn) {
    // Only the components that take part, checked once; each is re-checked by handle before its
    // call, as an earlier call may have destroyed it.
    std::vector<std::pair<T*, Handle>> parts;
    for (auto& c : obj.components())
        if (auto* t = dynamic_cast<T*>(c.get())) parts.emplace_back(t, c->handle());
    for (auto& [t, h] : parts)
        if (auto* c = static_cast<Component*>(ObjectTable::resolve(h)); c && c->enabled()) fn(*t);
}

// Children come before their parent, because a group adds up sizes that its children's own sources
// must have worked out already.
static void calcInput_r(SceneObject& obj, int axis) {
    for (Transform* child : obj.transform().children())
        if (takesPart(child->sceneObject())) calcInput_r(child->sceneObject(), axis);
    forEachOn<LayoutSource>(obj, [&](LayoutSource& s) {
        if (axis == 0)
            s.calculateLayoutInputHorizontal();
        else
            s.calculateLayoutInputVertical();
    });
}

// Runs from the parent down, the reverse of calcInput_r: a child divides up its rect only after
// its parent has settled it.
static void setLayout_r(SceneObject& obj, int axis) {
    // Self controllers first, so the groups place children inside the final size.
    forEachOn<LayoutController>(obj, [&](LayoutController& c) {
        if (c.isSelfController()) axis == 0 ? c.setLayoutHorizontal() : c.setLayoutVertical();
    });
    forEachOn<LayoutController>(obj, [&](LayoutController& c) {
        if (!c.isSelfController()) axis == 0 ? c.setLayoutHorizontal() : c.setLayoutVertical();
    });
    // The children are held by Ref and looked up again just before each call, so one destroyed by
    // an earlier layout call is skipped.
    std::vector<Ref<SceneObject>> children;
    for (Transform* child : obj.transform().children()) children.emplace_back(&child->sceneObject());
    for (auto& c : children)
        if (SceneObject* o = c.get(); o && takesPart(*o)) setLayout_r(*o, axis);
}

static void syncTree_r(SceneObject& obj) {
    if (RectTransform* rt = RectTransform::find(obj)) rt->syncLocal();  // its parent is already synced
    for (Transform* child : obj.transform().children())
        if (takesPart(child->sceneObject())) syncTree_r(child->sceneObject());
}

// The horizontal axis is finished before the vertical one starts, since a height can depend on a
// final width: a flexible grid counts its columns from the rect's width to find its rows. An
// inactive or dying root is left alone.
void LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform& root) {
    SceneObject& obj = root.sceneObject();
    if (!takesPart(obj)) return;
    calcInput_r(obj, 0);
    setLayout_r(obj, 0);
    calcInput_r(obj, 1);
    setLayout_r(obj, 1);
    syncTree_r(obj);
}

// ---- groups ----

void LayoutGroup::describe(TypeBuilder<LayoutGroup>& t) {
    t.field("padding", &LayoutGroup::padding).field("childAlignment", &LayoutGroup::childAlignment);
}

std::vector<RectTransform*> LayoutGroup::rectChildren() {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children()) {
        SceneObject& o = child->sceneObject();
        if (!takesPart(o) || LayoutUtility::ignoresLayout(o)) continue;
        out.push_back(&RectTransform::of(o));  // a plain child under a rect becomes a rect
    }
    return out;
}

// Takes the snapshot of children that the later passes work from. Overrides call this first and
// then compute their totals; a child added afterwards waits for the next rebuild.
void LayoutGroup::calculateLayoutInputHorizontal() {
    m_children.clear();
    for (RectTransform* r : rectChildren()) m_children.emplace_back(r);
}

void LayoutGroup::setLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    m_totalMin[axis] = min;
    m_totalPreferred[axis] = preferred;
    m_totalFlexible[axis] = flexible;
}

// Reads the enum as a 3 by 3 table, column from the remainder and row from the quotient, giving 0,
// 0.5 or 1. Value 5 gives 1 horizontally and 0.5 vertically, so the order of the enum's values
// matters.
float LayoutGroup::alignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Finds where content of the given size begins, measured from the left or top edge. In a width of
// 200 with 10 of padding on each side, content of 100 leaves a surplus of 80; centred, it starts
// at 10 + 40 = 50. The surplus turns negative when the content is too big, and then any alignment
// but the first moves the start back towards or past the edge.
float LayoutGroup::startOffset(int axis, float requiredSpaceWithoutPadding) {
    float required = requiredSpaceWithoutPadding +
                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    float available = RectTransform::of(sceneObject()).rect().size()[axis];
    float surplus = available - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * alignmentOnAxis(axis);
}

// Moves the child without giving it a size, for children whose size the group does not control.
// Vertical positions count down from the top edge.
void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos) {
    child.setAnchorsFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos);
}

void LayoutGroup::setChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.setInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                        size);
}

void HorizontalOrVerticalLayoutGroup::describe(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

// A child that is not controlled reports its present sizeDelta as both minimum and preferred, so
// the group never plans to shrink its slot.
void HorizontalOrVerticalLayoutGroup::childSizes(RectTransform& child, int axis, bool control,
                                                 bool forceExpand, float& min, float& pref, float& flex) {
    if (!control) {
        min = child.sizeDelta()[axis];
        pref = min;
        flex = 0.0f;
    } else {
        min = LayoutUtility::getMinSize(child, axis);
        pref = LayoutUtility::getPreferredSize(child, axis);
        flex = LayoutUtility::getFlexibleSize(child, axis);
    }
    // Applies to uncontrolled children too: their slot grows with the spare room, while the child
    // keeps its size and is aligned inside the slot.
    if (forceExpand) flex = std::max(flex, 1.0f);
}

// Computes the group's own totals from its children. Along the stacking axis they add up: padding
// 20, spacing 5 and minimums 30 and 40 give 20 + 35 + 45 - 5 = 95. Across it the largest child
// counts, here 40 + 20 = 60.
void HorizontalOrVerticalLayoutGroup::calcAlongAxis(int axis, bool isVertical) {
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = pad, totalPref = pad, totalFlex = 0.0f;
    // True when this axis runs across the stacking direction: width for a vertical group, height
    // for a horizontal one.
    bool alongOther = isVertical ^ (axis == 1);
    int count = 0;
    for (auto& ref : m_children) {
        RectTransform* child = ref.get();
        // A child destroyed since the snapshot resolves to null and takes neither room nor
        // spacing.
        if (!child) continue;
        ++count;
        float mn, pf, fx;
        childSizes(*child, axis, control, expand, mn, pf, fx);
        if (alongOther) {
            totalMin = std::max(mn + pad, totalMin);
            totalPref = std::max(pf + pad, totalPref);
            totalFlex = std::max(fx, totalFlex);
        } else {
            totalMin += mn + spacing;
            totalPref += pf + spacing;
            totalFlex += fx;
        }
    }
    // The loop adds spacing after each child, so the one after the last is taken off; without
    // children there is none to remove.
    if (!alongOther && count > 0) {
        totalMin -= spacing;
        totalPref -= spacing;
    }
    totalPref = std::max(totalMin, totalPref);
    setLayoutInputForAxis(totalMin, totalPref, totalFlex, axis);
}

// Places the children using the totals that calcAlongAxis stored for the same axis, so that must
// have run first in this rebuild.
void HorizontalOrVerticalLayoutGroup::setChildrenAlongAxis(int axis, bool isVertical) {
    float size = RectTransform::of(sceneObject()).rect().size()[axis];
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float align = alignmentOnAxis(axis);
    float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    bool alongOther = isVertical ^ (axis == 1);
    if (alongOther) {
        float inner = size - pad;
        for (auto& ref : m_children) {
            RectTransform* child = ref.get();
            if (!child) continue;
            float mn, pf, fx;
            childSizes(*child, axis, control, expand, mn, pf, fx);
            // Across the stacking direction each child is fitted by itself. With 180 inside the
            // padding, minimum 20 and preferred 100, a child gets 100, or 180 if it is flexible. A
            // minimum larger than the inner room wins, and the child sticks out.
            float required = mathf::clamp(inner, mn, fx > 0.0f ? size : pf);
            float start = startOffset(axis, required);
            if (control) {
                setChildAlongAxis(*child, axis, start, required);
            } else {
                // The slot may be larger than the child, which keeps its size: in a slot of 180 a
                // centred child of 100 moves in by 40.
                float offsetInCell = (required - child->sizeDelta()[axis]) * align;
                setChildAlongAxis(*child, axis, start + offsetInCell);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexMultiplier = 0.0f;
    // Room beyond the preferred total goes to flexible children if there are any; otherwise the
    // whole block is shifted by the alignment. A surplus of 60 over a flexible total of 3 gives 20
    // per unit.
    float surplus = size - m_totalPreferred[axis];
    if (surplus > 0.0f) {
        // The stored total includes padding and startOffset adds it again, so it is subtracted
        // here.
        if (m_totalFlexible[axis] == 0.0f)
            pos = startOffset(axis, m_totalPreferred[axis] - pad);
        else if (m_totalFlexible[axis] > 0.0f)
            flexMultiplier = surplus / m_totalFlexible[axis];
    }
    float minMaxLerp = 0.0f;
    // Between the minimum and preferred totals, children grow in step: with totals 60 and 100 and
    // a size of 80, each stands halfway between its own two sizes. Equal totals are skipped to
    // avoid dividing by zero. Below the minimum the factor stays 0 and the children overflow.
    if (m_totalMin[axis] != m_totalPreferred[axis])
        minMaxLerp = mathf::clamp01((size - m_totalMin[axis]) / (m_totalPreferred[axis] - m_totalMin[axis]));
    for (auto& ref : m_children) {
        RectTransform* child = ref.get();
        if (!child) continue;
        float mn, pf, fx;
        childSizes(*child, axis, control, expand, mn, pf, fx);
        float childSize = mathf::lerp(mn, pf, minMaxLerp) + fx * flexMultiplier;
        if (control) {
            setChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float offsetInCell = (childSize - child->sizeDelta()[axis]) * align;
            setChildAlongAxis(*child, axis, pos + offsetInCell);
        }
        // Advances by the slot and not by the child's own size, so an uncontrolled child smaller
        // than its slot does not pull the next one back.
        pos += childSize + spacing;
    }
}

void VerticalLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, true);
}

void HorizontalLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    calcAlongAxis(0, false);
}

// ---- grid ----

void GridLayoutGroup::describe(TypeBuilder<GridLayoutGroup>& t) {
    t.field("startCorner", &GridLayoutGroup::startCorner)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
}

// Divides rounding up, as for the rows that 7 cells need in 3 columns: 9 / 3 = 3. A divisor of
// zero or less returns a unchanged.
static int ceilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : a;
}

void GridLayoutGroup::calculateLayoutInputHorizontal() {
    LayoutGroup::calculateLayoutInputHorizontal();
    int count = static_cast<int>(m_children.size());
    int n = std::max(1, constraintCount);
    int minColumns = 0, preferredColumns = 0;
    if (constraint == GridConstraint::FixedColumnCount) {
        minColumns = preferredColumns = n;
    } else if (constraint == GridConstraint::FixedRowCount) {
        minColumns = preferredColumns = ceilDiv(count, n);
    } else {
        // A free grid can shrink to one column and prefers a roughly square shape: 10 children ask
        // for 4 columns, the root 3.16 rounded up.
        minColumns = 1;
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    }
    float pad = static_cast<float>(padding.horizontal());
    // Each column brings one spacing and the last one's is taken off. The flexible size of -1
    // counts as no opinion in layoutProperty.
    setLayoutInputForAxis(pad + (cellSize.x + spacing.x) * minColumns - spacing.x,
                          pad + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::calculateLayoutInputVertical() {
    int count = static_cast<int>(m_children.size());
    int n = std::max(1, constraintCount);
    int minRows = 0;
    if (constraint == GridConstraint::FixedColumnCount) {
        minRows = ceilDiv(count, n);
    } else if (constraint == GridConstraint::FixedRowCount) {
        minRows = n;
    } else {
        // The width is already final here, as the horizontal layout pass has run. A width of 320
        // with 20 of padding, cells of 90 and spacing 10 holds 3 columns, so 7 children need 3
        // rows.
        float width = RectTransform::of(sceneObject()).rect().width;
        int cellCountX =
            std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) /
                                                    (cellSize.x + spacing.x))));
        minRows = ceilDiv(count, cellCountX);
    }
    float minSpace = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * minRows - spacing.y;
    setLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

// Sets only the anchors and the width. Positions wait for setLayoutVertical, since a cell's column
// can depend on how many rows fit.
void GridLayoutGroup::setLayoutHorizontal() {
    for (auto& ref : m_children)
        if (RectTransform* child = ref.get()) {
            child->setAnchorMin({0, 1});
            child->setAnchorMax({0, 1});
            child->setSizeDelta({cellSize.x, child->sizeDelta().y});
        }
}

// Places the children on both axes, once the rect's width and height are known.
void GridLayoutGroup::setLayoutVertical() {
    int count = static_cast<int>(m_children.size());
    if (count == 0) return;
    Rect r = RectTransform::of(sceneObject()).rect();
    int n = std::max(1, constraintCount);
    int cellCountX = 1, cellCountY = 1;
    auto fit = [&](float size, int pad, float cell, float space) {
        if (cell + space <= 0.0f) return INT_MAX;
        // One space is added to the room because n cells have n - 1 gaps: 340 less 20 of padding,
        // with cells of 100 and spacing 10, gives 330 / 110 = 3. The 0.001 keeps an exact fit from
        // rounding down to 2, and a rect too small for one cell still gets one.
        return std::max(1, static_cast<int>(std::floor((size - pad + space + 0.001f) / (cell + space))));
    };
    if (constraint == GridConstraint::FixedColumnCount) {
        cellCountX = n;
        if (count > cellCountX) cellCountY = ceilDiv(count, cellCountX);
    } else if (constraint == GridConstraint::FixedRowCount) {
        cellCountY = n;
        if (count > cellCountY) cellCountX = ceilDiv(count, cellCountY);
    } else {
        cellCountX = fit(r.width, padding.horizontal(), cellSize.x, spacing.x);
        cellCountY = fit(r.height, padding.vertical(), cellSize.y, spacing.y);
    }
    // The corner's value splits into a right-hand bit and a bottom bit, so value 3 flips both axes
    // below.
    int cornerX = static_cast<int>(startCorner) % 2;
    int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualX, actualY;
    if (startAxis == GridAxis::Horizontal) {
        perMainAxis = cellCountX;
        // Cuts the grid down to the cells in use, so alignment acts on what is there: 3 children
        // in 5 fixed columns are centred as a block 3 wide.
        actualX = std::clamp(cellCountX, 1, count);
        actualY = std::clamp(cellCountY, 1, ceilDiv(count, perMainAxis));
    } else {
        perMainAxis = cellCountY;
        actualY = std::clamp(cellCountY, 1, count);
        actualX = std::clamp(cellCountX, 1, ceilDiv(count, perMainAxis));
    }
    Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x,
                     actualY * cellSize.y + (actualY - 1) * spacing.y};
    Vector2 start{startOffset(0, required.x), startOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        RectTransform* child = m_children[i].get();
        // The index still counts a destroyed child, so its cell stays empty and the later children
        // do not move up.
        if (!child) continue;
        // The main axis fills first. With 3 per row, child 5 lands in column 2 of row 1; from a
        // right-hand corner column 2 becomes 3 - 1 - 2 = 0.
        int x = startAxis == GridAxis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == GridAxis::Horizontal ? i / perMainAxis : i % perMainAxis;
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        setChildAlongAxis(*child, 0, start.x + (cellSize.x + spacing.x) * x, cellSize.x);
        setChildAlongAxis(*child, 1, start.y + (cellSize.y + spacing.y) * y, cellSize.y);
    }
}

// ---- element, fitter ----

void LayoutElement::describe(TypeBuilder<LayoutElement>& t) {
    // The registered names differ from the members: "minWidth" stands for minWidthValue, and so on
    // down the list.
    t.field("ignoreLayout", &LayoutElement::ignoreLayout)
        .field("minWidth", &LayoutElement::minWidthValue)
        .field("minHeight", &LayoutElement::minHeightValue)
        .field("preferredWidth", &LayoutElement::preferredWidthValue)
        .field("preferredHeight", &LayoutElement::preferredHeightValue)
        .field("flexibleWidth", &LayoutElement::flexibleWidthValue)
        .field("flexibleHeight", &LayoutElement::flexibleHeightValue);
}

void ContentSizeFitter::describe(TypeBuilder<ContentSizeFitter>& t) {
    t.field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .field("verticalFit", &ContentSizeFitter::verticalFit);
}

// Resizes this object's own rect to what the layout sources on the same object ask for. An
// unconstrained axis keeps its size, and a mode other than MinSize uses the preferred size.
void ContentSizeFitter::fit(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    RectTransform& rt = RectTransform::of(sceneObject());
    float size = mode == FitMode::MinSize ? LayoutUtility::getMinSize(rt, axis)
                                          : LayoutUtility::getPreferredSize(rt, axis);
    rt.setSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                 size);
}

}  // namespace host
