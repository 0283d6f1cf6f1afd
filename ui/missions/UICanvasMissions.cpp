/*
 * Builds the missions window from hidden templates and keeps it in step with the manager's data.
 * The first showing runs buildRows, which copies a group per mission and a row per step; a tap on
 * a row travels from the row to its group to the window, which then fills the detail pane. Links
 * run both ways: rows hold weak pointers to steps to read them, and steps hold weak references to
 * rows so that the manager can push progress. The window's awake must come before any row is made,
 * because rows take their status pictures from it.
 */
#include "ui/missions/UICanvasMissions.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Layout.h"
#include "ui/common/UIExtensions.h"
#include "ui/missions/MissionManager.h"

HOST_REGISTER(UIMissionSubSubItem)
HOST_REGISTER(UIMissionSubItem)
HOST_REGISTER(UIMissionGroup)
HOST_REGISTER(UICanvasMissions)

using host::Ref;

namespace {

constexpr int kStatusIconPx = 32;

// The status pictures drawn here, as the game ships no art: a green tick, or a gray frame.
std::shared_ptr<host::Sprite> standInStatusSprite(bool tick) {
    // Both pictures get the frame, 3 pixels wide (0 to 2 and 29 to 31); the tick is painted over
    // it.
    auto tex = host::Texture2D::create(kStatusIconPx, kStatusIconPx, tick ? "checkmark" : "square");
    const host::Color frame{0.75f, 0.75f, 0.75f, 1};
    const host::Color green{0.2f, 0.85f, 0.25f, 1};
    for (int y = 0; y < kStatusIconPx; ++y)
        for (int x = 0; x < kStatusIconPx; ++x) {
            const bool edge = x < 3 || y < 3 || x >= kStatusIconPx - 3 || y >= kStatusIconPx - 3;
            host::Color c = edge ? frame : host::Color{0, 0, 0, 0};
            if (tick) {
                // Two strokes: down-right from the left, then up-right to the top corner.
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                // The centre line falls from row 20 at x = 6 to row 13 at x = 13, where the long
                // stroke takes over and climbs to row 27 at x = 27. The limit of 2.5 makes each
                // stroke five pixels high per column: at x = 6, rows 18 to 22.
                const bool shortStroke = fx >= 6 && fx <= 13 && std::abs(fy - (20 - (fx - 6))) <= 2.5f;
                const bool longStroke = fx >= 13 && fx <= 27 && std::abs(fy - (13 + (fx - 13))) <= 2.5f;
                if (shortStroke || longStroke) c = green;
            }
            tex->setPixel(x, y, c);
        }
    tex->apply();
    return host::Sprite::create(tex, {0, 0, float(kStatusIconPx), float(kStatusIconPx)}, {0.5f, 0.5f}, 100,
                                tick ? "spr_checkmark" : "spr_square");
}

}  // namespace

// ---- rows ------------------------------------------------------------------------------------

void UIMissionSubSubItem::setText(const std::string& s) {
    if (host::Text* t = tgTxt.get()) t->setText(s);
}

void UIMissionSubSubItem::setChecked(bool b) {
    // The setter without notification is used because this shows a state the manager already has;
    // it is not input from the player.
    if (host::Toggle* t = tg.get()) t->setIsOnWithoutNotify(b);
}

void UIMissionSubSubItem::describe(host::TypeBuilder<UIMissionSubSubItem>& t) {
    t.field("tg", &UIMissionSubSubItem::tg).field("tgTxt", &UIMissionSubSubItem::tgTxt);
}

void UIMissionSubItem::onClickedSubTask() {
    if (UIMissionGroup* g = ownerGroup.get()) g->onSubTaskClicked(this);
}

void UIMissionSubItem::setText(const std::string& s) {
    if (host::Text* t = txt.get()) t->setText(s);
}

void UIMissionSubItem::setSprite(host::Sprite* s) {
    if (host::Image* i = img.get()) i->sprite = s;
}

// The pictures belong to the window, so without one the row keeps the picture it has.
void UIMissionSubItem::setComplete(bool b) {
    UICanvasMissions* w = UICanvasMissions::Singleton.get();
    if (!w) return;
    setSprite(b ? w->spr_checkmark.get() : w->spr_square.get());
}

// linkedSubMission is not listed: it is set in code on each copy by buildRows.
void UIMissionSubItem::describe(host::TypeBuilder<UIMissionSubItem>& t) {
    t.field("ownerGroup", &UIMissionSubItem::ownerGroup)
        .field("txt", &UIMissionSubItem::txt)
        .field("img", &UIMissionSubItem::img)
        .method("onClickedSubTask", &UIMissionSubItem::onClickedSubTask, host::MarkBindable);
}

// ---- groups ----------------------------------------------------------------------------------

void UIMissionGroup::awake() {
    if (UIMissionSubItem* p = pfbSubItem.get()) p->sceneObject().setActive(false);
}

// Returns null when there is no template or the copy lacks the component, and the step then stays
// unlinked. A step holds one row link, so a second row for the same step would take over its
// updates.
UIMissionSubItem* UIMissionGroup::addSubItem(MissionStep& step) {
    UIMissionSubItem* tmpl = pfbSubItem.get();
    if (!tmpl) return nullptr;
    UIMissionSubItem* row = copyTemplateRow(tmpl->sceneObject())->getComponent<UIMissionSubItem>();
    if (!row) return nullptr;
    row->ownerGroup = this;
    row->setText(step.name);
    // Reads the sub-steps at this moment; later changes arrive through linkedUISubMission, set
    // below.
    row->setComplete(step.areAllSubstepsComplete());
    subItems.push_back(row);
    step.linkedUISubMission = row;
    return row;
}

void UIMissionGroup::onTitleClicked() {
    host::Log::info("Clicked " + (title ? title->text() : std::string()));
    setVisible(!bVisible);
    bDirty = true;
    // Remembering the frame lets update put off the rebuild: after a click in frame 100, update
    // does nothing in frame 100 and rebuilds in frame 101.
    m_dirtyFrame = host::Time::frameCount();
}

void UIMissionGroup::onSubTaskClicked(UIMissionSubItem* row) {
    if (UICanvasMissions* w = UICanvasMissions::Singleton.get()) w->onSubTaskClicked(this, row);
}

// Rows are only switched on or off, not destroyed, so a collapsed group still receives progress.
void UIMissionGroup::setVisible(bool b) {
    bVisible = b;
    for (const Ref<UIMissionSubItem>& r : subItems)
        if (UIMissionSubItem* row = r.get()) row->sceneObject().setActive(b);
    host::Canvas::forceUpdateCanvases();
}

void UIMissionGroup::setName(const std::string& s) {
    if (host::Text* t = title.get()) t->setText(s);
}

void UIMissionGroup::update() {
    if (!bDirty || host::Time::frameCount() == m_dirtyFrame) return;  // the frame after the click
    host::Canvas::forceUpdateCanvases();
    // The parent is rebuilt, not just this group, because a change in this group's height moves
    // its neighbours. Without a parent the flag is still cleared below.
    if (host::RectTransform* parent = host::RectTransform::of(sceneObject()).parentRect())
        host::LayoutRebuilder::forceRebuildLayoutImmediate(*parent);
    bDirty = false;
}

void UIMissionGroup::describe(host::TypeBuilder<UIMissionGroup>& t) {
    t.field("pfbSubItem", &UIMissionGroup::pfbSubItem)
        .field("title", &UIMissionGroup::title)
        .field("bVisible", &UIMissionGroup::bVisible)
        .method("onTitleClicked", &UIMissionGroup::onTitleClicked, host::MarkBindable);
}

// ---- the window ------------------------------------------------------------------------------

bool UICanvasMissions::isMissionMenuVisibleSafe() {
    UICanvasMissions* s = Singleton.get();
    // Tests the whole hierarchy, so a window under an inactive parent counts as not visible.
    return s && s->sceneObject().activeInHierarchy();
}

void UICanvasMissions::showMissionsSafe() {
    if (UICanvasMissions* s = Singleton.get()) s->sceneObject().setActive(true);
}

void UICanvasMissions::awake() {
    Singleton = this;
    // spr_checkmark is a weak reference, so m_ownCheckmark has to keep the made sprite alive as
    // long as the window; the square works the same way.
    if (!spr_checkmark) {
        m_ownCheckmark = standInStatusSprite(true);
        spr_checkmark = m_ownCheckmark.get();
    }
    if (!spr_square) {
        m_ownSquare = standInStatusSprite(false);
        spr_square = m_ownSquare.get();
    }
    sceneObject().setActive(false);
    if (UIMissionGroup* g = pfbGroup.get()) g->sceneObject().setActive(false);
    if (UIMissionSubSubItem* s = subSubItemPrefab.get()) s->sceneObject().setActive(false);
}

void UICanvasMissions::start() {
    buildRows();
}

void UICanvasMissions::onDestroy() {
    // Another window may have taken over Singleton in its awake; that one must stay published.
    if (Singleton == this) Singleton.reset();
}

void UICanvasMissions::onClickedCloseMissions() {
    // Only hides the window. Its rows and links remain, so progress made meanwhile is there on
    // reopening without a rebuild.
    sceneObject().setActive(false);
}

void UICanvasMissions::buildRows() {
    // The list holds weak references, so clearing it alone would leave the old objects in the
    // scene.
    for (const Ref<UIMissionGroup>& g : groups)
        if (g) host::destroy(&g->sceneObject());
    groups.clear();
    refreshAllView();
    for (const Ref<UIMissionSubSubItem>& s : subSubItems)
        if (s) host::destroy(&s->sceneObject());
    subSubItems.clear();

    UIMissionGroup* tmpl = pfbGroup.get();
    if (!tmpl) return;
    // Singleton creates the manager if there is none yet, so the window can be opened before any
    // progress was reported.
    for (const std::shared_ptr<MissionDef>& m : MissionManager::Singleton()->missions) {
        UIMissionGroup* g = copyTemplateRow(tmpl->sceneObject())->getComponent<UIMissionGroup>();
        if (!g) continue;
        groups.push_back(g);
        g->linkedMission = m;
        g->setName(m->name);
        // The step link is set here because addSubItem gets a plain reference, from which no
        // weak_ptr can be made.
        for (const std::shared_ptr<MissionStep>& step : m->tasks)
            if (UIMissionSubItem* row = g->addSubItem(*step)) row->linkedSubMission = step;
    }
}

void UICanvasMissions::refreshAllView() {
    for (const Ref<UIMissionGroup>& g : groups)
        if (g) g->refreshAllGroup();
}

void UICanvasMissions::onSubTaskClicked(UIMissionGroup*, UIMissionSubItem* row) {
    // The old check boxes go first, so a row whose step is gone leaves the list empty, with the
    // description text unchanged.
    for (const Ref<UIMissionSubSubItem>& s : subSubItems)
        if (s) host::destroy(&s->sceneObject());
    subSubItems.clear();
    // The locked pointer keeps the step alive while its sub-steps are read and linked.
    std::shared_ptr<MissionStep> step = row ? row->linkedSubMission.lock() : nullptr;
    if (!step) return;
    if (UIMissionSubSubItem* tmpl = subSubItemPrefab.get()) {
        for (MissionSubStep& sub : step->subSteps) {
            UIMissionSubSubItem* item =
                copyTemplateRow(tmpl->sceneObject())->getComponent<UIMissionSubSubItem>();
            if (!item) continue;
            item->setChecked(sub.bComplete);
            item->setText(sub.name);
            // From here on markAsComplete can tick this box while it is shown. The loop variable
            // must be a reference, or the link would go into a copy.
            sub.linkedUI = item;
            subSubItems.push_back(item);
        }
    }
    if (host::Text* t = txtDsc.get()) {
        const std::string nl = "\n";
        // For the step "Loot storage box" the second line ends in "(+25 XP)"; this is the step
        // bonus alone, without the 5 for each sub-step. An empty longDesc just leaves the last
        // block blank.
        t->setText("<size=30>" + step->name + "</size>" + nl + "<size=18><color=yellow>" + step->shortDesc +
                   " (+" + std::to_string(step->expReward) + " XP) " + "</color></size>" + nl + nl +
                   "<size=12>" + step->longDesc + "</size>" + nl);
    }
}

void UICanvasMissions::describe(host::TypeBuilder<UICanvasMissions>& t) {
    t.field("pfbGroup", &UICanvasMissions::pfbGroup)
        .field("subSubItemPrefab", &UICanvasMissions::subSubItemPrefab)
        .field("spr_checkmark", &UICanvasMissions::spr_checkmark)
        .field("spr_square", &UICanvasMissions::spr_square)
        .field("txtDsc", &UICanvasMissions::txtDsc)
        .method("onClickedCloseMissions", &UICanvasMissions::onClickedCloseMissions, host::MarkBindable);
}
