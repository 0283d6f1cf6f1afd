// The missions journal: one collapsible group per mission with a row per step (a check mark or an
// empty square), and for the step last tapped its sub-steps as check boxes and its description.
// Rows are copies of hidden templates; steps and sub-steps link to their rows so that progress
// updates what is shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/Selectable.h"

struct MissionDef;
struct MissionStep;
class UIMissionGroup;
class UIMissionSubItem;

// One check box of the selected step.
class UIMissionSubSubItem : public host::Component {
    HOST_COMPONENT(UIMissionSubSubItem, host::Component)
public:
    host::Ref<host::Toggle> tg;   // weak
    host::Ref<host::Text> tgTxt;  // weak: the toggle's label

    void setText(const std::string& s);
    void setChecked(bool b);
    static void describe(host::TypeBuilder<UIMissionSubSubItem>& t);
};

// One step row of a group.
class UIMissionSubItem : public host::Component {
    HOST_COMPONENT(UIMissionSubItem, host::Component)
public:
    host::Ref<UIMissionGroup> ownerGroup;         // weak
    host::Ref<host::Text> txt;                    // weak
    host::Ref<host::Image> img;                   // weak: the status image
    std::weak_ptr<MissionStep> linkedSubMission;  // the manager owns the step

    void onClickedSubTask();  // the row's button
    void setText(const std::string& s);
    void setSprite(host::Sprite* s);
    void setComplete(bool b);  // the check mark or the empty square
    static void describe(host::TypeBuilder<UIMissionSubItem>& t);
};

// One mission: a title button and its step rows.
class UIMissionGroup : public host::Component {
    HOST_COMPONENT(UIMissionGroup, host::Component)
public:
    host::Ref<UIMissionSubItem> pfbSubItem;   // weak: the hidden step-row template
    host::Ref<host::Text> title;              // weak
    std::weak_ptr<MissionDef> linkedMission;  // the manager owns the mission
    std::vector<host::Ref<UIMissionSubItem>> subItems;
    bool bVisible = true;  // whether its step rows are shown
    bool bDirty = false;   // a layout rebuild is due next frame

    UIMissionSubItem* addSubItem(MissionStep& step);  // a shown copy of the template, linked both ways
    void onTitleClicked();                            // collapses or opens the group
    void onSubTaskClicked(UIMissionSubItem* row);
    void setVisible(bool b);
    void refreshAllGroup() { setVisible(bVisible); }
    void setName(const std::string& s);

    void awake() override;  // hides the template
    void update() override;
    static void describe(host::TypeBuilder<UIMissionGroup>& t);

private:
    uint64_t m_dirtyFrame = 0;  // the frame bDirty was set in
};

class UICanvasMissions : public host::Component {
    HOST_COMPONENT(UICanvasMissions, host::Component)
public:
    static inline host::Ref<UICanvasMissions> Singleton;

    host::Ref<UIMissionGroup> pfbGroup;               // weak: the hidden group template
    host::Ref<UIMissionSubSubItem> subSubItemPrefab;  // weak: the hidden check-box template
    host::Ref<host::Sprite> spr_checkmark;            // weak; a stand-in is made when unset
    host::Ref<host::Sprite> spr_square;               // weak; the same
    host::Ref<host::Text> txtDsc;                     // weak: the description pane
    std::vector<host::Ref<UIMissionGroup>> groups;
    std::vector<host::Ref<UIMissionSubSubItem>> subSubItems;

    static bool isMissionMenuVisibleSafe();  // the window exists and is shown
    static void showMissionsSafe();          // nothing when it does not exist
    void onClickedCloseMissions();
    void onSubTaskClicked(UIMissionGroup* group, UIMissionSubItem* row);
    void refreshAllView();
    void buildRows();  // every group and step row anew from the missions

    void awake() override;  // publishes itself and hides the window and its templates
    void start() override;  // the first showing builds the rows
    void onDestroy() override;
    static void describe(host::TypeBuilder<UICanvasMissions>& t);

private:
    std::shared_ptr<host::Sprite> m_ownCheckmark, m_ownSquare;  // stand-ins when the scene sets none
};
