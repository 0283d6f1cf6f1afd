// The list screen of the front end: in new-game mode the playable maps (a pick remembers the map
// and opens the start-location list), in saved-games mode the save files with their map and date
// (a pick loads the save). On its own canvas in the scene "Module_LevelSelect".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/core/World.h"
#include "host/ui/Graphic.h"

class UILevelSelect;

// One row: a title, a description and a button.
class UILevelItem : public host::Component {
    HOST_COMPONENT(UILevelItem, host::Component)
public:
    host::Ref<UILevelSelect> owner;  // weak: the list that made the row
    host::Ref<host::Text> title;     // weak
    host::Ref<host::Text> desc;      // weak
    host::Ref<host::Text> buttonLabel;  // weak
    std::string internalName;  // a map's scene name, or a save's name without extension

    void onClickedButton();  // the owner's onItemClicked with this row
    void setInternalName(const std::string& s) { internalName = s; }
    void setName(const std::string& s);
    void setDesc(const std::string& s);
    void setButtonLabel(const std::string& s);
    static void describe(host::TypeBuilder<UILevelItem>& t);
};

class UILevelSelect : public host::Component {
    HOST_COMPONENT(UILevelSelect, host::Component)
public:
    struct MapRow {
        const char* title;
        const char* sceneName;
    };
    static const std::array<MapRow, 17> maps;  // the maps a new game offers, in list order

    static inline host::Ref<UILevelSelect> Singleton;
    static inline std::string wantedNewGameName;  // the name entered for the new game
    static inline std::string lastSelectedLevel;  // the scene name of the map picked

    bool bIsSavMode = false;                   // saved-games mode
    host::Ref<host::Text> txtLabel;            // weak: the title
    host::Ref<host::SceneObject> itemsList;    // weak: where rows are placed
    host::Ref<UILevelItem> pfbItem;            // weak: the hidden template row
    std::vector<host::Ref<UILevelItem>> items;  // the rows shown

    static void showLevelSelect(const std::string& newGameName);  // nothing without the screen
    static void showLevelLoad();                                  // nothing without the screen
    static void hideLevelSelect();
    static bool isLevelSelectVisible();
    // In the build's scene list, or available from the content packages.
    static bool isMapKnown(const std::string& sceneName);

    void prepareLevelSelect(const std::string& newGameName);
    void prepareLevelLoad();
    // A shown copy of the template; none when the template is missing, or, in new-game mode,
    // when the map is not known (logged).
    UILevelItem* addItem(const std::string& title, const std::string& description, const std::string& internalName);
    void clearList();
    void onItemClicked(UILevelItem* row);
    void onClickedCloseButton();
    void onClickedDeleteAllSavedGames();

    void awake() override;  // scales, publishes and hides itself
    void onDestroy() override;
    static void describe(host::TypeBuilder<UILevelSelect>& t);

private:
    void removeRow(UILevelItem* row);
};
