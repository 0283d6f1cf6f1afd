/*
 * Keeps a column of text rows made from a hidden template. New lines enter at the back of the list
 * and fillers at the front, while the order on screen is set separately so that empty rows come
 * last. Each update ages the timed rows, starts their fade, removes expired ones, then trims or
 * pads the list to the number of rows that fit. Between updates the list may briefly hold more
 * rows than that.
 */
#include "ui/hud/UIGameLog.h"

#include <cmath>

#include "host/core/World.h"
#include "ui/common/UIExtensions.h"

using namespace host;

HOST_REGISTER(UIGameLogEntry)
HOST_REGISTER(UIGameLog)

void UIGameLogEntry::describe(TypeBuilder<UIGameLogEntry>& t) {
    t.field("txtText", &UIGameLogEntry::txtText)
        .field("imgIcon", &UIGameLogEntry::imgIcon)
        .field("timeLeft", &UIGameLogEntry::timeLeft)
        .field("bDummy", &UIGameLogEntry::bDummy)
        .field("bCanStack", &UIGameLogEntry::bCanStack)
        .field("stackCount", &UIGameLogEntry::stackCount)
        .field("origText", &UIGameLogEntry::origText);
}

void UIGameLogEntry::startFadeOut() {
    if (Text* t = txtText.get()) t->crossFadeAlpha(0.0f, UIGameLog::kFadeSeconds, false);
}

void UIGameLog::describe(TypeBuilder<UIGameLog>& t) {
    t.field("pfbEntry", &UIGameLog::pfbEntry)
        .field("entryH", &UIGameLog::entryH)
        .field("rt", &UIGameLog::rt)
        .field("entries", &UIGameLog::entries);
}

// The height is read once here, and rowsThatFit divides by it afterwards.
void UIGameLog::start() {
    Singleton = this;
    if (UIGameLogEntry* t = pfbEntry.get()) {
        t->sceneObject().setActive(false);
        entryH = RectTransform::of(t->sceneObject()).rect().height;
    }
    rt = &RectTransform::of(sceneObject());
}

bool UIGameLog::addLogEntrySafe(const std::string& text, Color color, FontStyle style, Sprite* icon,
                                bool mayStack) {
    UIGameLog* log = Singleton.get();
    if (!log) return false;
    log->addEntry(color, style, text, icon, mayStack, false);
    return true;
}

// Rows can be destroyed elsewhere or be waiting for destruction, so callers run this before they
// dereference entries.
void UIGameLog::pruneGone() {
    std::erase_if(entries, [](const Ref<UIGameLogEntry>& e) { return !e || e->isPendingDestroy(); });
}

// Returns the row that now shows the text: the newest one if the text was stacked, otherwise a
// fresh copy, or null without a template.
UIGameLogEntry* UIGameLog::addEntry(Color color, FontStyle style, const std::string& text, Sprite* icon,
                                    bool mayStack, bool asFiller) {
    pruneGone();
    if (mayStack && !entries.empty()) {
        UIGameLogEntry* newest = entries.back().get();
        // Compared with the text as first given, since the shown text already carries a count
        // after one repeat. "Door opened." given twice shows "Door opened(x2)", and a third time
        // "(x3)".
        if (newest->origText == text) {
            newest->stackCount += 1;
            // The last character (usually the full stop) gives way to the count; an empty text has none.
            std::string base = newest->origText;
            if (!base.empty()) base.pop_back();
            if (Text* t = newest->txtText.get())
                t->setText(base + "(x" + std::to_string(newest->stackCount) + ")");
            newest->timeLeft = kLineSeconds;
            return newest;
        }
    }
    UIGameLogEntry* tmpl = pfbEntry.get();
    if (!tmpl) return nullptr;
    SceneObject* copy = instantiate(tmpl->sceneObject());
    copy->transform().setParent(tmpl->transform().parent(), false);
    copy->transform().setLocalScale(Vector3::one());
    copy->setActive(true);
    UIGameLogEntry* line = copy->getComponent<UIGameLogEntry>();
    if (Text* t = line->txtText.get()) {
        t->setText(text);
        t->color = color;
        t->fontStyle = style;
    }
    line->origText = text;
    line->bCanStack = mayStack;
    line->stackCount = 1;
    if (Image* img = line->imgIcon.get()) {
        if (icon) {
            img->sprite = icon;
            img->sceneObject().setActive(true);
        } else {
            img->sceneObject().setActive(false);
        }
    }
    if (asFiller) {
        // A negative time marks a filler, which update skips. At the front of the list it is also
        // the first to go when a real line needs the space.
        line->timeLeft = -1.0f;
        entries.insert(entries.begin(), line);
    } else {
        line->timeLeft = kLineSeconds;
        entries.emplace_back(line);
    }
    // List order is applied first, then rows with empty text are moved to the end. With two
    // fillers and a line A the list is filler, filler, A, but the screen shows A on top.
    for (size_t i = 0; i < entries.size(); ++i) entries[i]->transform().setSiblingIndex(static_cast<int>(i));
    for (auto& e : entries)
        if (Text* t = e->txtText.get(); t && t->text().empty()) e->transform().setAsLastSibling();
    return line;
}

void UIGameLog::addEmptyEntryAsLast() {
    addEntry(Color::white(), FontStyle::Normal, "", nullptr, false, true);
}

void UIGameLog::removeOldestEntry() {
    pruneGone();
    if (entries.empty()) return;
    if (UIGameLogEntry* e = entries.front().get()) destroy(&e->sceneObject());
    entries.erase(entries.begin());
}

int UIGameLog::rowsThatFit() {
    if (entryH <= 0.0f) return 1;  // a template without height would divide by zero
    RectTransform* r = rt.get();
    float h = r ? std::fabs(RectTransformExtension::GetProperSize(*r).y) : 0.0f;
    // Rounds up, so a partly visible row counts: a height of 100 with rows of 30 gives 4.
    return std::max(1, static_cast<int>(std::ceil(h / entryH)));
}

void UIGameLog::update() {
    pruneGone();
    int n = rowsThatFit();
    float dt = Time::deltaTime();
    for (size_t i = 0; i < entries.size();) {
        UIGameLogEntry* e = entries[i].get();
        // Only fillers are negative here, as a timed row reaching zero is removed in the same
        // pass.
        if (e->timeLeft < 0.0f) {
            ++i;
            continue;
        }
        float before = e->timeLeft;
        e->timeLeft -= dt;
        if (e->timeLeft <= 0.0f) {
            destroy(&e->sceneObject());
            // The next row slides into this index, so i must not advance.
            entries.erase(entries.begin() + static_cast<long>(i));
            continue;
        }
        // True only in the frame that crosses the one-second mark, such as 1.01 to 0.99, so the
        // fade starts once per countdown.
        if (before >= kFadeSeconds && e->timeLeft < kFadeSeconds) e->startFadeOut();
        ++i;
    }
    while (static_cast<int>(entries.size()) > n) removeOldestEntry();
    // Without a template no filler can be made; stop rather than loop for ever.
    while (static_cast<int>(entries.size()) < n && pfbEntry) addEmptyEntryAsLast();
}
