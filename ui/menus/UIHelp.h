// The help window: ten built-in topics, a drop-down to pick one and a text search that moves from
// topic to topic and marks the searched text in red.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/ui/InputField.h"
#include "host/ui/Selectable.h"

struct HelpTopic {
    std::string title;
    std::string txt;
};

class UIHelp : public host::Component {
    HOST_COMPONENT(UIHelp, host::Component)
public:
    static inline host::Ref<UIHelp> Singleton;

    host::Ref<host::Dropdown> dd_select;  // weak: the topic picker
    host::Ref<host::Button> bt_search;    // weak
    host::Ref<host::InputField> field_search;
    host::Ref<host::Text> txt_content;
    int32_t lastFound = 0;  // the topic found last; -1 after a failed search
    std::vector<HelpTopic> topics;

    static void showHelpSafe();  // nothing when the window does not exist
    void onClickedClose();
    void onClickedSearch();  // the next topic whose text holds the search, wrapping around
    // "<size=42>" title "</size>" line feed text, every occurrence of search (ignoring case) in red.
    void showTopicByIndex(int32_t index, const std::string& search);
    void addTopic(const std::string& title, const std::string& text);
    void DropdownValueChanged(host::Dropdown* dd);  // shows the chosen topic unmarked
    // The composed text with every occurrence of search wrapped in red colour tags.
    static std::string highlight(const std::string& text, const std::string& search);

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<UIHelp>& t);
};
