// Automatic layout: what elements report (min, preferred, flexible sizes), the groups that
// place their children (vertical, horizontal, grid), layout elements, content size fitters and
// the rebuild that runs before drawing. A rebuild computes widths bottom-up, sets them top-down,
// then does the same for heights, so wrapped text knows its width before its height is asked.
// Inactive children and children that ignore layout take no space.
#pragma once

#include <vector>

#include "host/ui/RectTransform.h"

namespace host {

#define HOST_TEXT_ANCHOR_(X) \
    X(UpperLeft, 0)          \
    X(UpperCenter, 1)        \
    X(UpperRight, 2)         \
    X(MiddleLeft, 3) X(MiddleCenter, 4) X(MiddleRight, 5) X(LowerLeft, 6) X(LowerCenter, 7) X(LowerRight, 8)
HOST_ENUM(TextAnchor, int32_t, HOST_TEXT_ANCHOR_)

// What a component tells the layouts about its object's size; negative values mean "no say".
class LayoutSource {
public:
    virtual ~LayoutSource() = default;
    virtual void calculateLayoutInputHorizontal() {}
    virtual void calculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0.0f; }
    virtual float preferredWidth() const { return 0.0f; }
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return 0.0f; }
    virtual float preferredHeight() const { return 0.0f; }
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

// A component that sets sizes: its own (a self controller) or its children's.
class LayoutController {
public:
    virtual ~LayoutController() = default;
    virtual void setLayoutHorizontal() = 0;
    virtual void setLayoutVertical() = 0;
    virtual bool isSelfController() const { return false; }
};

struct RectOffset {
    HOST_STRUCT(RectOffset)
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    static void describe(StructBuilder<RectOffset>& s) {
        s.field("left", &RectOffset::left)
            .field("right", &RectOffset::right)
            .field("top", &RectOffset::top)
            .field("bottom", &RectOffset::bottom);
    }
};

// The answers of all sources on one object, by priority (a layout element outranks a text).
class LayoutUtility {
public:
    static float getMinSize(RectTransform& rt, int axis);
    static float getPreferredSize(RectTransform& rt, int axis);  // never below the min size
    static float getFlexibleSize(RectTransform& rt, int axis);
    static float getPreferredWidth(RectTransform& rt) { return getPreferredSize(rt, 0); }
    static float getPreferredHeight(RectTransform& rt) { return getPreferredSize(rt, 1); }
    static bool ignoresLayout(const SceneObject& obj);
};

class LayoutRebuilder {
public:
    static void forceRebuildLayoutImmediate(RectTransform& root);  // the subtree under root, now
};

// Base of the groups: the children they place and the sizes they report.
class LayoutGroup : public Component, public LayoutSource, public LayoutController {
    HOST_COMPONENT(LayoutGroup, Component)
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float minWidth() const override { return m_totalMin[0]; }
    float preferredWidth() const override { return m_totalPreferred[0]; }
    float flexibleWidth() const override { return m_totalFlexible[0]; }
    float minHeight() const override { return m_totalMin[1]; }
    float preferredHeight() const override { return m_totalPreferred[1]; }
    float flexibleHeight() const override { return m_totalFlexible[1]; }
    void calculateLayoutInputHorizontal() override;  // gathers the children

    std::vector<RectTransform*> rectChildren();  // active children that take part
    static void describe(TypeBuilder<LayoutGroup>& t);

protected:
    void setLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float startOffset(int axis, float requiredSpaceWithoutPadding);
    float alignmentOnAxis(int axis) const;
    void setChildAlongAxis(RectTransform& child, int axis, float pos);
    void setChildAlongAxis(RectTransform& child, int axis, float pos, float size);

    std::vector<Ref<RectTransform>> m_children;
    float m_totalMin[2] = {0, 0}, m_totalPreferred[2] = {0, 0}, m_totalFlexible[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    HOST_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)
public:
    float spacing = 0.0f;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    static void describe(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t);

protected:
    void calcAlongAxis(int axis, bool isVertical);
    void setChildrenAlongAxis(int axis, bool isVertical);

private:
    void childSizes(RectTransform& child, int axis, bool control, bool forceExpand, float& min, float& pref,
                    float& flex);
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    HOST_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override { calcAlongAxis(1, true); }
    void setLayoutHorizontal() override { setChildrenAlongAxis(0, true); }
    void setLayoutVertical() override { setChildrenAlongAxis(1, true); }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    HOST_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)
public:
    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override { calcAlongAxis(1, false); }
    void setLayoutHorizontal() override { setChildrenAlongAxis(0, false); }
    void setLayoutVertical() override { setChildrenAlongAxis(1, false); }
};

#define HOST_GRID_CORNER_(X) X(UpperLeft, 0) X(UpperRight, 1) X(LowerLeft, 2) X(LowerRight, 3)
HOST_ENUM(GridCorner, int32_t, HOST_GRID_CORNER_)
#define HOST_GRID_AXIS_(X) X(Horizontal, 0) X(Vertical, 1)
HOST_ENUM(GridAxis, int32_t, HOST_GRID_AXIS_)
#define HOST_GRID_CONSTRAINT_(X) X(Flexible, 0) X(FixedColumnCount, 1) X(FixedRowCount, 2)
HOST_ENUM(GridConstraint, int32_t, HOST_GRID_CONSTRAINT_)

// Cells of one size, filled along the start axis from the start corner.
class GridLayoutGroup : public LayoutGroup {
    HOST_COMPONENT(GridLayoutGroup, LayoutGroup)
public:
    GridCorner startCorner = GridCorner::UpperLeft;
    GridAxis startAxis = GridAxis::Horizontal;
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;  // [Limit: >= 1]

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;
    static void describe(TypeBuilder<GridLayoutGroup>& t);
};

// Overrides the sizes an object reports; -1 leaves a value to the other sources.
class LayoutElement : public Component, public LayoutSource {
    HOST_COMPONENT(LayoutElement, Component)
public:
    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1, preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return 1; }
    static void describe(TypeBuilder<LayoutElement>& t);
};

#define HOST_FIT_MODE_(X) X(Unconstrained, 0) X(MinSize, 1) X(PreferredSize, 2)
HOST_ENUM(FitMode, int32_t, HOST_FIT_MODE_)

// Sizes its own rect to what its content reports.
class ContentSizeFitter : public Component, public LayoutController {
    HOST_COMPONENT(ContentSizeFitter, Component)
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void setLayoutHorizontal() override { fit(0); }
    void setLayoutVertical() override { fit(1); }
    bool isSelfController() const override { return true; }
    static void describe(TypeBuilder<ContentSizeFitter>& t);

private:
    void fit(int axis);
};

}  // namespace host
