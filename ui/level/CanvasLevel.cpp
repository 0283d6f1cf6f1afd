/*
 * Fills a window with a level row and eight counter rows, cloned from two template rows that awake
 * hides. The static calls go through Singleton, which awake publishes, so they do nothing before
 * that. Opening activates the window and then refreshes it: the old rows are destroyed,
 * PlayerSkills recalculates, and the rows are added again.
 */
#include "ui/level/CanvasLevel.h"

#include "characters/PlayerSkills.h"
#include "host/core/World.h"

HOST_REGISTER(CanvasLevel)

bool CanvasLevel::isLevelMenuVisibleSafe() {
    CanvasLevel* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

void CanvasLevel::showSafe() {
    CanvasLevel* s = Singleton.get();
    if (!s) return;
    s->sceneObject().setActive(true);
    s->refreshLevelAndSkills();
}

void CanvasLevel::onClickedClose() {
    sceneObject().setActive(false);
}

void CanvasLevel::addRow(const std::string& right, const std::string& left, const std::string& inside,
                         float fraction) {
    UISkillRow* tmpl = fraction < 0 ? pfbRowNoBar.get() : pfbRow.get();
    if (!tmpl) return;
    host::SceneObject* copy = host::world().instantiate(tmpl->sceneObject());
    if (!copy) return;
    // Without a container the copy becomes a sibling of its template.
    copy->transform().setParent(skillsContainer ? skillsContainer.get() : tmpl->transform().parent(), false);
    copy->transform().setLocalScale(host::Vector3::one());
    UISkillRow* row = copy->getComponent<UISkillRow>();
    if (!row) return;
    if (host::Text* t = row->txtInsideBar.get()) t->setText(inside);
    if (host::Text* t = row->txtLeft.get()) t->setText(left);
    if (host::Text* t = row->txtRight.get()) t->setText(right);
    if (fraction >= 0)
        if (host::Image* bar = row->imgBar.get()) bar->setFillAmount(fraction);
    // Shown only once its texts and bar are set, since awake hid the templates.
    copy->setActive(true);
    items.push_back(row);
}

void CanvasLevel::clearRows() {
    for (const host::Ref<UISkillRow>& r : items)
        if (UISkillRow* row = r.get()) host::destroy(&row->sceneObject());
    items.clear();
}

void CanvasLevel::refreshLevelAndSkills() {
    clearRows();
    PlayerSkills* s = PlayerSkills::Singleton();
    // The old rows are already gone here, so without PlayerSkills the list stays empty.
    if (!s) return;
    s->calcDerivedStuff();
    // frac counts what is still to go, so the bar takes its complement: a frac of 0.25 fills 0.75
    // of the bar.
    addRow(std::to_string(s->level), "Level",
           "Exp: " + std::to_string(s->experience) + " total, " + std::to_string(s->remForNext) +
               " for next level (" + std::to_string(s->percent) + "% to go)",
           1.0f - s->frac);
    const std::pair<const char*, int32_t> counters[] = {
        {"Killed zombies:", s->killed_zombies},         {"Killed humans:", s->killed_humans},
        {"Killed wolves:", s->killed_wolves},           {"Killed rabbits:", s->killed_rabbits},
        {"Killed tigers:", s->killed_tigers},           {"Killed land animals:", s->killed_landAnimals},
        {"Killed birds:", s->killed_birds},             {"Cut down trees:", s->cutDown_trees},
    };
    // The negative fraction picks the template without a bar and skips the fill.
    for (const auto& [label, count] : counters) addRow(std::to_string(count), label, "", -1.0f);
}

void CanvasLevel::awake() {
    Singleton = this;
    sceneObject().setActive(false);
    if (UISkillRow* r = pfbRow.get()) r->sceneObject().setActive(false);
    if (UISkillRow* r = pfbRowNoBar.get()) r->sceneObject().setActive(false);
}

void CanvasLevel::onDestroy() {
    // Only the published instance clears the pointer, so a newer window that replaced it stays
    // reachable.
    if (Singleton == this) Singleton.reset();
}

void CanvasLevel::describe(host::TypeBuilder<CanvasLevel>& t) {
    t.field("skillsContainer", &CanvasLevel::skillsContainer)
        .field("pfbRow", &CanvasLevel::pfbRow)
        .field("pfbRowNoBar", &CanvasLevel::pfbRowNoBar)
        .method("onClickedClose", &CanvasLevel::onClickedClose, host::MarkBindable);
}
