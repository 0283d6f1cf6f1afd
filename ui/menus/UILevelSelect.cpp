/*
 * Builds one scrolling list for two uses, switched by bIsSavMode: maps for a new game or saved
 * games to load. The static show calls fill the list through a prepare method and then activate
 * the screen; each prepare sets the mode first, because addItem and onItemClicked both depend on
 * it. A row passes its click to its owner, which uses the row's internalName as a scene name or a
 * save name. The map choice and the new game's name are left in static fields that outlive the
 * screen object.
 */
#include "ui/menus/UILevelSelect.h"

#include <algorithm>

#include "foundation/BundlesManager.h"
#include "foundation/SaveLoad.h"
#include "host/core/Dates.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIExtensions.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScaler.h"
#include "ui/menus/UIShop.h"

using namespace host;

HOST_REGISTER(UILevelItem)
HOST_REGISTER(UILevelSelect)

const std::array<UILevelSelect::MapRow, 17> UILevelSelect::maps = {{
    {"Open world", "Map_TestWorld"},
    {"Destroyables test", "Map_TestDestroyables"},
    {"Zombies test", "Map_TestZombies"},
    {"Fog forest test", "Map_FogForest"},
    {"World 2", "Map_NewWorld1"},
    {"Camp attack test", "Map_TestAI_CampAttack"},
    {"EnemySoldierWith10000Health", "Map_TestAI_EnemySoldierWith10000Health"},
    {"FriendlySquadHuntingZombies", "Map_TestAI_FriendlySquadHuntingZombies"},
    {"CutsceneHostage", "Map_TestAI_CutsceneHostage"},
    {"Cover_SingleAI", "Map_TestAI_Cover_SingleAI"},
    {"Map_TestAI_Patrol_Stealth", "Map_TestAI_Patrol_Stealth"},
    {"Map_TestAI_Patrol_Stances", "Map_TestAI_Patrol_Stances"},
    {"Map_TestAI_Patrol_Friendly", "Map_TestAI_Patrol_Friendly"},
    {"Map_TestAI_IdleAnims", "Map_TestAI_IdleAnims"},
    {"Map_Test_GrassGenForMeshTerrain", "Map_Test_GrassGenForMeshTerrain"},
    {"Map_TestAI_PlayerDialogue", "Map_TestAI_PlayerDialogue"},
    {"Map_Test_WorldAI", "Map_Test_WorldAI"},
}};

// A row may be the one whose button is being pressed: hidden now, so it takes no room in the
// list, and destroyed at the frame's end.
static void dropRow(SceneObject& row) {
    row.setActive(false);
    destroy(&row);
}

// ---- a row ----------------------------------------------------------------------------------

void UILevelItem::describe(TypeBuilder<UILevelItem>& t) {
    t.field("owner", &UILevelItem::owner)
        .field("title", &UILevelItem::title)
        .field("desc", &UILevelItem::desc)
        .field("buttonLabel", &UILevelItem::buttonLabel)
        .field("internalName", &UILevelItem::internalName)
        .method("onClickedButton", &UILevelItem::onClickedButton, MarkBindable);
}

void UILevelItem::onClickedButton() {
    // A row whose list is gone ignores the click.
    if (UILevelSelect* o = owner.get()) o->onItemClicked(this);
}

void UILevelItem::setName(const std::string& s) {
    if (Text* t = title.get()) t->setText(s);
}

void UILevelItem::setDesc(const std::string& s) {
    if (Text* t = desc.get()) t->setText(s);
}

void UILevelItem::setButtonLabel(const std::string& s) {
    if (Text* t = buttonLabel.get()) t->setText(s);
}

// ---- the screen -----------------------------------------------------------------------------

void UILevelSelect::describe(TypeBuilder<UILevelSelect>& t) {
    t.field("bIsSavMode", &UILevelSelect::bIsSavMode)
        .field("txtLabel", &UILevelSelect::txtLabel)
        .field("itemsList", &UILevelSelect::itemsList)
        .field("pfbItem", &UILevelSelect::pfbItem)
        .method("onClickedCloseButton", &UILevelSelect::onClickedCloseButton, MarkBindable)
        .method("onClickedDeleteAllSavedGames", &UILevelSelect::onClickedDeleteAllSavedGames, MarkBindable);
}

void UILevelSelect::awake() {
    UIScaler::applyUIScale(&sceneObject());
    Singleton = this;
    // The template stays in the scene as the source of copies, so it must not show up as a row
    // itself.
    if (UILevelItem* row = pfbItem.get()) row->sceneObject().setActive(false);
    sceneObject().setActive(false);
}

void UILevelSelect::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void UILevelSelect::showLevelSelect(const std::string& newGameName) {
    UILevelSelect* s = Singleton.get();
    if (!s) return;
    // Filled before it is activated, so the rows of the previous mode are not seen.
    s->prepareLevelSelect(newGameName);
    s->sceneObject().setActive(true);
}

void UILevelSelect::showLevelLoad() {
    UILevelSelect* s = Singleton.get();
    if (!s) return;
    s->prepareLevelLoad();
    s->sceneObject().setActive(true);
}

void UILevelSelect::hideLevelSelect() {
    // The rows stay in place; the next prepare call clears them.
    if (UILevelSelect* s = Singleton.get()) s->sceneObject().setActive(false);
}

bool UILevelSelect::isLevelSelectVisible() {
    UILevelSelect* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

bool UILevelSelect::isMapKnown(const std::string& sceneName) {
    // Scene entries are compared by file name without folder or extension, so "a/b/Map_X.ext"
    // matches "Map_X".
    for (const std::string& s : world().builtInScenes())
        if (Files::stem(s) == sceneName) return true;
    // Without a BundlesManager only the build's own scenes count as known.
    BundlesManager* m = BundlesManager::existing();
    return m && m->hasMapBought(sceneName);
}

void UILevelSelect::clearList() {
    for (auto& r : items)
        if (UILevelItem* row = r.get()) dropRow(row->sceneObject());
    items.clear();
}

void UILevelSelect::prepareLevelSelect(const std::string& newGameName) {
    wantedNewGameName = newGameName;
    // Must be set before the first addItem, which reads it for the map check, the markup setting
    // and the button label.
    bIsSavMode = false;
    clearList();
    if (Text* t = txtLabel.get()) t->setText("Level Select");
    // Table entries that are not in the build or the packages are dropped inside addItem, so the
    // list can be shorter than the table.
    for (const MapRow& m : maps) addItem(m.title, "", m.sceneName);
    // The maps of the world list come after the built-in table: our content ships its own maps.
    if (BundlesManager* bm = BundlesManager::existing())
        for (const auto& m : bm->allAvailableMaps) {
            // Entries without a scene name could be neither checked nor started.
            if (!m || !m->sceneName) continue;
            const std::string& scene = *m->sceneName;
            // Keeps a map that is in both lists from getting two rows. The comparison is by text,
            // since one side is a std::string.
            bool inTable = std::any_of(maps.begin(), maps.end(), [&](const MapRow& r) { return scene == r.sceneName; });
            if (!inTable && bm->hasMapBought(scene)) addItem(m->getDisplayNameOrSceneName(), "", scene);
        }
}

void UILevelSelect::prepareLevelLoad() {
    bIsSavMode = true;
    clearList();
    if (Text* t = txtLabel.get()) t->setText("Continue Game");
    for (const std::string& name : SaveLoad::getSavesListCustom(SaveLoad::SAVE_EXTENSION)) {
        // Declared inside the loop so that a save with an unreadable header cannot take over the
        // map or date of the one before it.
        std::string map;
        DateTime when;
        SaveLoad::readSaveGameHeader(SaveLoad::saveName2SavePath(name), map, when);  // unreadable: "" and the zero date
        // A save "a1" on map "m2" gets the title "a1, m2"; the bare "a1" goes along as
        // internalName, because loading needs the name alone.
        addItem(name + ", " + map, Dates::longDate(when) + " " + Dates::longTime(when), name);
    }
}

UILevelItem* UILevelSelect::addItem(const std::string& title, const std::string& description,
                                    const std::string& internalName) {
    // Saved games skip this check, as their internalName is a save name and not a scene.
    if (!bIsSavMode && !isMapKnown(internalName)) {
        Log::warning("UILevelSelect: skipping not in build map " + internalName);
        return nullptr;
    }
    UILevelItem* pfb = pfbItem.get();
    if (!pfb) return nullptr;
    SceneObject* copy = copyTemplateRowUnder(pfb->sceneObject(), itemsList.get());
    UILevelItem* row = copy->getComponent<UILevelItem>();
    // Save and map names come from files: never read as markup.
    for (Text* t : {row->title.get(), row->desc.get()})
        if (t) t->supportRichText = !bIsSavMode;
    row->setName(title);
    row->setDesc(description);
    row->setInternalName(internalName);
    row->setButtonLabel(bIsSavMode ? "Load" : "Play");
    // Without the owner the row's button would do nothing.
    row->owner = this;
    // Tracked here so that clearList can remove it later.
    items.push_back(row);
    return row;
}

void UILevelSelect::removeRow(UILevelItem* row) {
    // Empty references are swept out in the same pass. The entry leaves the list before the row is
    // dropped, so items does not keep a row that is about to be destroyed.
    std::erase_if(items, [row](const Ref<UILevelItem>& r) { return r.get() == row || !r; });
    dropRow(row->sceneObject());
}

void UILevelSelect::onItemClicked(UILevelItem* row) {
    if (!row) return;
    if (!bIsSavMode) {
        // Picking a map starts nothing yet: the scene name is kept and the start-location list
        // opens next.
        lastSelectedLevel = row->internalName;
        UIShop::showSelectSpawnLocation();
        return;
    }
    // The name came from listing the folder, so it is a plain file name there.
    std::string file = Files::join(Paths::dataFolder(), row->internalName + SaveLoad::SAVE_EXTENSION);
    // The list is a snapshot from when the screen was filled, so the file may have vanished since.
    if (!Files::isFile(file)) {
        Log::warning("UILevelSelect: the saved game " + row->internalName + " is gone; its row is removed");
        removeRow(row);
        if (UIMessageBox* box = UIMessageBox::Singleton.get())
            box->showInfoBox("Saved game missing", "This saved game no longer exists and was removed from the list.",
                             [] { UIMessageBox::hideMessageBoxSafe(); });
        return;
    }
    SaveLoad::loadGame(row->internalName);
}

void UILevelSelect::onClickedCloseButton() {
    // Hiding only deactivates this screen, so the main menu has to be brought back explicitly.
    hideLevelSelect();
    UIMainMenu::showMainMenu();
}

void UILevelSelect::onClickedDeleteAllSavedGames() {
    // Uses the same extension that prepareLevelLoad lists by. The rows still in items are not
    // touched here; the next prepare call rebuilds them.
    SaveLoad::removeAllSaves(SaveLoad::SAVE_EXTENSION);
    hideLevelSelect();
    UIMainMenu::showMainMenu();
}
