/*
 * Drives the main menu: its panel's visibility, which buttons show, and the steps that lead to a
 * new game. Starting a game opens the name box, whose answer is checked for length, characters and
 * an existing save before the level select takes over. A refused name leads through a message box
 * back to an empty name box, so the player goes round until a name passes or the box is cancelled.
 * The other screens are reached through their static functions or singletons, and the canvas
 * component separately starts the ads and the consent notice.
 */
#include "ui/UIMainMenu.h"

#include "characters/TestVMAnim.h"
#include "characters/TouchInputCanvas.h"
#include "foundation/MyAdsLib.h"
#include "foundation/SaveLoad.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScaler.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIOptions.h"
#include "ui/menus/UIShop.h"

HOST_REGISTER(UIMainMenu)
HOST_REGISTER(UICanvasMainMenu)

using namespace host;

void UIMainMenu::describe(TypeBuilder<UIMainMenu>& t) {
    t.field("panel", &UIMainMenu::panel)
        .field("btContinue", &UIMainMenu::btContinue)
        .field("btShop", &UIMainMenu::btShop)
        .field("btSave", &UIMainMenu::btSave)
        .method("onClickedStartGame", &UIMainMenu::onClickedStartGame, MarkBindable)
        .method("onClickedLoadGame", &UIMainMenu::onClickedLoadGame, MarkBindable)
        .method("onClickedContinueGame", &UIMainMenu::onClickedContinueGame, MarkBindable)
        .method("onClickedSettings", &UIMainMenu::onClickedSettings, MarkBindable)
        .method("onClickedHelp", &UIMainMenu::onClickedHelp, MarkBindable)
        .method("onClickedShop", &UIMainMenu::onClickedShop, MarkBindable)
        .method("onClickedSaveGame", &UIMainMenu::onClickedSaveGame, MarkBindable)
        .method("updateButtonsVisibility", &UIMainMenu::updateButtonsVisibility);
}

void UIMainMenu::awake() {
    s_singleton = this;
    // Hiding follows publishing, so showMainMenu can still find the menu while it is hidden.
    hideMainMenu();
}

void UIMainMenu::onDestroy() {
    // The check keeps a menu from clearing the entry of another one that has published itself
    // since.
    if (s_singleton == this) s_singleton.reset();
}

bool UIMainMenu::isMainMenuVisible() {
    UIMainMenu* m = Singleton();
    return m && m->shown().activeInHierarchy();
}

void UIMainMenu::showMainMenu() {
    UIMainMenu* m = Singleton();
    if (!m) return;
    m->shown().setActive(true);
    // Later shows only activate the panel; the button checks below belong to the first one.
    if (m->m_everShown) return;
    m->m_everShown = true;
    // Layout and the player settle over the first frames: decided again a little later.
    m->updateButtonsVisibility();
    // The method is invoked by name, so the string has to match its entry in describe.
    for (float delay : {0.01f, 0.1f, 0.5f}) world().invoke(*m, "updateButtonsVisibility", delay);
}

bool UIMainMenu::isGameActive() const {
    return TestVMAnim::Singleton.get() != nullptr;
}

static void showButton(Button* b, bool on) {
    if (b) b->sceneObject().setActive(on);
}

void UIMainMenu::updateButtonsVisibility() {
    bool game = isGameActive();
    showButton(btContinue.get(), game);
    // The shop button needs both a running game and an existing shop.
    showButton(btShop.get(), game && UIShop::Singleton.get() != nullptr);
    showButton(btSave.get(), false);
}

// ---- buttons ----

void UIMainMenu::onClickedStartGame() {
    showAgainEnterText();
}

void UIMainMenu::onClickedLoadGame() {
    UILevelSelect::showLevelLoad();
}

void UIMainMenu::onClickedContinueGame() {
    hideMainMenu();
    TouchInputCanvas::showTouchInput();
}

void UIMainMenu::onClickedSettings() {
    if (!UIOptions::Singleton) return;  // the menu stays rather than leave nothing shown
    hideMainMenu();
    UIOptions::showOptionsMenu();
}

void UIMainMenu::onClickedHelp() {
    UIHelp::showHelpSafe();
}

void UIMainMenu::onClickedShop() {
    UIShop::showShop();
}

// ---- naming a new game ----

void UIMainMenu::showAgainEnterText() {
    UIMessageBox::hideMessageBoxSafe();
    UIEnterTextBox* box = UIEnterTextBox::Singleton.get();
    if (!box) return;
    // The handlers hold a weak reference rather than this, so an answer that arrives after the
    // menu is gone does nothing.
    Ref<UIMainMenu> self(this);
    box->showEnterTextBox(
        "Game Name", kEnterNameText,
        [self](const std::string& name) {
            if (UIMainMenu* m = self.get()) m->handler_newGame_proceed(name);
        },
        [self](const std::string&) {
            if (UIMainMenu* m = self.get()) m->handler_newGame_closed();
        });
}

// "Ab" passes, while "A" is too short and "my save" fails on its space. The ranges are plain
// ASCII, so the bytes of accented letters fail too, whatever the locale.
bool UIMainMenu::isAcceptableGameName(const std::string& name) {
    if (name.size() < 2 || name.size() > static_cast<size_t>(UIEnterTextBox::kMaxNameLength)) return false;
    for (unsigned char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Confirming the message calls showAgainEnterText, which first hides the message box and then
// opens the name box again, so the info box needs no closing code of its own.
void UIMainMenu::refuseName(const std::string& title, const std::string& text) {
    Ref<UIMainMenu> self(this);
    if (UIMessageBox* box = UIMessageBox::Singleton.get())
        box->showInfoBox(title, text, [self] {
            if (UIMainMenu* m = self.get()) m->showAgainEnterText();
        });
}

void UIMainMenu::handler_newGame_proceed(const std::string& name) {
    UIEnterTextBox* box = UIEnterTextBox::Singleton.get();
    // Empty and one-character names are caught first to get their own message, which leaves wrong
    // characters and excess length to the check below.
    if (name.size() <= 1) {
        if (box) box->hideEnterTextBox();
        refuseName("Name too short", "Entered string is too short. Please choose longer name.");
        return;
    }
    // The name becomes a file name: only what the name box itself lets through is taken.
    if (!isAcceptableGameName(name)) {
        if (box) box->hideEnterTextBox();
        refuseName("Invalid name", "Please use only letters and digits, at most 15 of them.");
        return;
    }
    bool used = SaveLoad::saveFileExists(name);
    // The name box is hidden on every path before the next screen or message appears.
    if (box) box->hideEnterTextBox();
    if (used) {
        refuseName("Name already used", "Such name is already in use. Please use different one.");
        return;
    }
    UILevelSelect::showLevelSelect(name);
}

void UIMainMenu::handler_newGame_closed() {
    // Hiding the box is enough to return to the menu, since starting a game does not hide the
    // menu.
    if (UIEnterTextBox* box = UIEnterTextBox::Singleton.get()) box->hideEnterTextBox();
}

// ---- the canvas ----

void UICanvasMainMenu::describe(TypeBuilder<UICanvasMainMenu>& t) {
    t.method("showGDPR", &UICanvasMainMenu::showGDPR);
}

void UICanvasMainMenu::awake() {
    UIScaler::applyUIScale(&sceneObject());
}

void UICanvasMainMenu::start() {
    MyAdsLib::ensureExistsAds();
    // The notice is scheduled by method name, which describe registers, and comes only after the
    // ad wrapper exists.
    world().invoke(*this, "showGDPR", kConsentDelay);
}

void UICanvasMainMenu::showGDPR() {
    CanvasGDPR::showIfNeeded();
}
