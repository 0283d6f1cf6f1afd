/*
 * Turns plain numbers and strings from callers into caption text, bar fills and colours. The
 * ammunition counter and the shared health and food bar remember the values they last drew and
 * return early when the same ones arrive. The level bar keeps no such memory and reads its numbers
 * afresh from the player's skills on each call. The crosshair name display is driven through
 * static calls that reach the current instance and do nothing while there is none.
 */
#include "ui/hud/HUDWidgets.h"

#include "characters/PlayerSkills.h"

using namespace host;

HOST_REGISTER(UIAmmoCounts)
HOST_REGISTER(UIHealthBar)
HOST_REGISTER(UIFoodBar)
HOST_REGISTER(UILevelBar)
HOST_REGISTER(UISkillRow)
HOST_REGISTER(UnderCrosshairNameDisplay)

void UIAmmoCounts::describe(TypeBuilder<UIAmmoCounts>& t) {
    t.field("txt", &UIAmmoCounts::txt)
        .field("pr_clip", &UIAmmoCounts::pr_clip)
        .field("pr_max", &UIAmmoCounts::pr_max)
        .field("pr_total", &UIAmmoCounts::pr_total);
}

void UIAmmoCounts::setAmmoCounts(int clip, int max, int total) {
    // The three numbers are compared before any string is built, so repeated calls with the same
    // counts cost almost nothing.
    if (clip == pr_clip && max == pr_max && total == pr_total) return;
    pr_clip = clip;
    pr_max = max;
    pr_total = total;
    std::string s;
    // Clip is tested first, so -1 there blanks the text whatever the other two hold. Both other
    // values must be -1 for the short form: (5, -1, -1) gives "5", while (17, 30, 120) gives
    // "17/30 120".
    if (clip == -1)
        s = "";
    else if (max == -1 && total == -1)
        s = std::to_string(clip);
    else
        s = std::to_string(clip) + "/" + std::to_string(max) + " " + std::to_string(total);
    if (Text* t = txt.get()) t->setText(s);
}

void HUDValueBar::describe(TypeBuilder<HUDValueBar>& t) {
    t.field("textHealth", &HUDValueBar::textHealth)
        .field("imgHealth", &HUDValueBar::imgHealth)
        .field("current_max", &HUDValueBar::current_max)
        .field("current_cur", &HUDValueBar::current_cur);
}

// The casts matter: 40 of 100 fills 0.4 of the bar, where integer division would give 0. The
// prefix brings its own trailing space.
void HUDValueBar::showValue(const char* prefix, int current, int maximum) {
    if (current == current_cur && maximum == current_max) return;
    current_cur = current;
    current_max = maximum;
    if (Text* t = textHealth.get())
        t->setText(prefix + std::to_string(current) + "/" + std::to_string(maximum));
    // An empty maximum shows an empty bar rather than dividing by zero.
    if (Image* bar = imgHealth.get())
        bar->setFillAmount(maximum > 0 ? static_cast<float>(current) / static_cast<float>(maximum) : 0.0f);
}

void UILevelBar::describe(TypeBuilder<UILevelBar>& t) {
    t.field("txtText", &UILevelBar::txtText).field("imgBar", &UILevelBar::imgBar);
}

void UILevelBar::updateLevelBar() {
    PlayerSkills* skills = PlayerSkills::Singleton();
    if (!skills) return;
    // Must run before the two reads below, which take frac and level from the result.
    skills->calcDerivedStuff();
    // The fill is the complement of frac: a frac of 0.25 fills 0.75 of the bar.
    if (Image* bar = imgBar.get()) bar->setFillAmount(1.0f - skills->frac);
    if (Text* t = txtText.get()) t->setText("LVL " + std::to_string(skills->level));
}

void UILevelBar::updateLevelBarSafe() {
    if (UILevelBar* b = Singleton.get()) b->updateLevelBar();
}

void UISkillRow::describe(TypeBuilder<UISkillRow>& t) {
    t.field("txtRight", &UISkillRow::txtRight)
        .field("txtLeft", &UISkillRow::txtLeft)
        .field("txtInsideBar", &UISkillRow::txtInsideBar)
        .field("imgBar", &UISkillRow::imgBar);
}

void UnderCrosshairNameDisplay::describe(TypeBuilder<UnderCrosshairNameDisplay>& t) {
    t.field("txtName", &UnderCrosshairNameDisplay::txtName)
        .field("txtGroup", &UnderCrosshairNameDisplay::txtGroup);
}

// Changes only the words; colours set earlier through setColors stay as they are.
void UnderCrosshairNameDisplay::setValues(const std::string& name, const std::string& group) {
    if (UnderCrosshairNameDisplay* d = Singleton.get()) {
        d->setName(name);
        d->setGroup(group);
    }
}

void UnderCrosshairNameDisplay::setColors(Color color) {
    if (UnderCrosshairNameDisplay* d = Singleton.get()) {
        d->setColorName(color);
        d->setColorGroup(color);
    }
}

void UnderCrosshairNameDisplay::show() {
    if (UnderCrosshairNameDisplay* d = Singleton.get()) d->sceneObject().setActive(true);
}

// Deactivates the whole object but leaves Singleton set, so a later show can find it again.
void UnderCrosshairNameDisplay::hide() {
    if (UnderCrosshairNameDisplay* d = Singleton.get()) d->sceneObject().setActive(false);
}

// Names and groups come from content (character names, factions, item labels): shown as written,
// so a '<' in a name can never open markup.
void UnderCrosshairNameDisplay::setName(const std::string& name) {
    if (Text* t = txtName.get()) {
        t->supportRichText = false;
        t->setText(name);
    }
}

void UnderCrosshairNameDisplay::setGroup(const std::string& group) {
    if (Text* t = txtGroup.get()) {
        t->supportRichText = false;
        t->setText(group);
    }
}

void UnderCrosshairNameDisplay::setColorName(Color color) {
    if (Text* t = txtName.get()) t->color = color;
}

void UnderCrosshairNameDisplay::setColorGroup(Color color) {
    if (Text* t = txtGroup.get()) t->color = color;
}
