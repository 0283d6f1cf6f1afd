// The level window: the player's level and experience with a bar, then one row per kill and
// felled-tree counter. The rows are built anew each time the window opens.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "ui/hud/HUDWidgets.h"

class CanvasLevel : public host::Component {
    HOST_COMPONENT(CanvasLevel, host::Component)
public:
    static inline host::Ref<CanvasLevel> Singleton;

    host::Ref<host::Transform> skillsContainer;  // weak: the parent of the rows
    host::Ref<UISkillRow> pfbRow;                // weak: hidden template with a bar
    host::Ref<UISkillRow> pfbRowNoBar;           // weak: hidden template without a bar
    std::vector<host::Ref<UISkillRow>> items;    // the rows shown

    static bool isLevelMenuVisibleSafe();  // false when the window does not exist
    static void showSafe();                // shows and refills it; nothing when it does not exist
    void onClickedClose();
    // A copy of the template with a bar for fraction >= 0, else of the one without.
    void addRow(const std::string& right, const std::string& left, const std::string& inside, float fraction);
    void clearRows();
    void refreshLevelAndSkills();

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<CanvasLevel>& t);
};
