/*
 * Keeps a list of help topics that awake fills with built-in texts, and shows one at a time in a
 * single text field. The drop-down and the search both end in showTopicByIndex, which composes
 * title and text and passes them through highlight. A topic's position in the list is its
 * identity: the drop-down's value, lastFound and the index argument all refer to it, so the
 * drop-down options must keep the order of the topics.
 */
#include "ui/menus/UIHelp.h"

#include <algorithm>
#include <cctype>

HOST_REGISTER(UIHelp)

namespace {

// Case-blind in the invariant sense: ASCII letters fold, other bytes match as they are.
std::string folded(const std::string& s) {
    std::string out = s;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    // An empty part is found at position 0, so it matches any text.
    return folded(text).find(folded(part)) != std::string::npos;
}

}  // namespace

void UIHelp::showHelpSafe() {
    if (UIHelp* s = Singleton.get()) s->sceneObject().setActive(true);
}

void UIHelp::onClickedClose() {
    sceneObject().setActive(false);
}

std::string UIHelp::highlight(const std::string& text, const std::string& search) {
    // An empty needle would match at every step while the inserted tags kept lengthening the text,
    // so the loop below would never end.
    if (search.empty()) return text;
    static const std::string kOpen = "<color=red>", kClose = "</color>";
    std::string out = text;
    const std::string needle = folded(search);
    size_t from = 0;
    while (true) {
        // Folding changes bytes one for one, so a position in the folded copy is valid in out as
        // well. It is folded again on each pass because the inserts have moved the text.
        size_t at = folded(out).find(needle, from);
        if (at == std::string::npos) break;
        // The closing tag goes in first; inserting the opening one first would shift the end of
        // the match. For "Axe axe" and "axe" the first hit is at 0, and the next pass starts at 0
        // + 11 + 3 + 8 = 22, just behind the closing tag.
        out.insert(at + needle.size(), kClose);
        out.insert(at, kOpen);
        from = at + kOpen.size() + needle.size() + kClose.size();  // resume after the wrapped occurrence
    }
    return out;
}

void UIHelp::showTopicByIndex(int32_t index, const std::string& search) {
    // Also covers an empty topic list; the text on screen then stays as it was.
    if (index < 0 || index >= static_cast<int32_t>(topics.size())) return;
    const HelpTopic& t = topics[static_cast<size_t>(index)];
    std::string composed = "<size=42>" + t.title + "</size>" + "\n" + t.txt;
    if (host::Text* c = txt_content.get()) c->setText(highlight(composed, search));
}

void UIHelp::onClickedSearch() {
    std::string search = field_search ? field_search->text() : std::string();
    const int32_t n = static_cast<int32_t>(topics.size());
    // Starts one past the last hit, so repeated searches move on. With ten topics and a last hit
    // of 3 the order is 4 to 9, then 0 to 3, which tries the same topic last; after a hit on 9 the
    // modulo brings 10 back to 0.
    lastFound += 1;
    for (int32_t i = 0; i < n; ++i) {
        int32_t idx = (i + lastFound) % n;
        // Only the body text decides a hit, though highlight marks the title too. An empty search
        // matches at once and so steps through the topics one by one.
        if (containsIgnoringCase(topics[static_cast<size_t>(idx)].txt, search)) {
            lastFound = idx;
            showTopicByIndex(idx, search);
            return;
        }
    }
    lastFound = -1;  // the next search starts at the first topic
}

void UIHelp::addTopic(const std::string& title, const std::string& text) {
    topics.push_back({title, text});
}

void UIHelp::DropdownValueChanged(host::Dropdown* dd) {
    // lastFound is left alone, so a later search goes on from the last hit and not from the topic
    // picked here.
    if (dd) showTopicByIndex(dd->value(), "");
}

void UIHelp::awake() {
    Singleton = this;
    sceneObject().setActive(false);
    // The order of these calls fixes the topic indexes.
    addTopic("How To Save Game",
             "You can only save game by placing Sleeping Bag on ground and entering SaveGame icon. You get a free "
             "Sleeping Bag at the game start.");
    addTopic("Crafting",
             "You can craft new things at workbench. There are various types of workbenches. Workbenches can be build "
             "by using a hammer. Remember to place your workbenches near your sleeping bag, otherwise someone can "
             "destroy them while you sleep!");
    addTopic("Building",
             "You can build new things by using a hammer. You will need to equip hammer in your hand. You also should "
             "have required materials in your inventory.");
    addTopic("Cars",
             "Cars are a great source of crafting materials, especially metal. You can get metal by looting cars and "
             "by destroying them. Wrench is the best tool for harvesting cars.");
    addTopic("Crossbow",
             "Crossbow is a silent distance weapon. It will not alert nearby enemies. Crossbow requires bolts ammo. You "
             "can craft crossbow at Bowmaker Workbench.");
    addTopic("Wood",
             "Wood is a common crafting and building material. You can harvest wood by cutting down trees or "
             "destroying wooden boxes and furniture. You can also buy wood at shops.");
    addTopic("Trees",
             "You can cut down trees to get plant fibers (leafs) and wood. There are many tools useful for cutting "
             "trees, but axes are most effective. Equip axe to your hand and attack tree to cut it down. You will need "
             "to hit tree many times.");
    addTopic("Grenades",
             "Grenade is an explosive, throwable weapon. You can buy grenades in shops, loot them from killed enemies, "
             "find them in the stashes or craft them from base materials at Workbench.");
    addTopic("Workbenches",
             "Workbenches are buildable places for crafting. You can build workbench with hammer. You can craft new "
             "things at workbench. There are various types of workbenches. Workbenches are saved when you save game "
             "at your Sleeping Bag, but only workbenches near your sleeping bag are safe.");
    addTopic("Sleeping Bag",
             "Sleeping bag is a place where you can save game. Only items/buildings within a certain distance from "
             "Sleeping Bag are saved.");
    if (host::Dropdown* dd = dd_select.get()) {
        // Options already in the control would shift the indexes against topics, so they go first.
        dd->clearOptions();
        std::vector<std::string> titles;
        for (const HelpTopic& t : topics) titles.push_back(t.title);
        dd->addOptions(titles);
        // The listener holds references that it checks when the event fires, so an event arriving
        // after the window is gone does nothing.
        host::Ref<UIHelp> self(this);
        host::Ref<host::Dropdown> picker(dd);
        dd->onValueChanged.addListener("UIHelp", [self, picker](int) {
            if (UIHelp* h = self.get()) h->DropdownValueChanged(picker.get());
        });
    }
    // Opening on the picked topic rather than a blank page.
    showTopicByIndex(dd_select ? dd_select->value() : 0, "");
}

void UIHelp::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void UIHelp::describe(host::TypeBuilder<UIHelp>& t) {
    t.field("dd_select", &UIHelp::dd_select)
        .field("bt_search", &UIHelp::bt_search)
        .field("field_search", &UIHelp::field_search)
        .field("txt_content", &UIHelp::txt_content)
        .field("lastFound", &UIHelp::lastFound)
        .method("onClickedClose", &UIHelp::onClickedClose, host::MarkBindable)
        .method("onClickedSearch", &UIHelp::onClickedSearch, host::MarkBindable);
}
