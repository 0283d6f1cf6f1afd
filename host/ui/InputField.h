// A one-line (or multi-line) text entry. A click focuses it; while focused it takes typed text,
// pasted text (Control+V) and the editing keys. Every character, typed, pasted or set from code,
// passes the content type's check and the character limit.
#pragma once

#include <string>

#include "host/ui/Selectable.h"

namespace host {

#define HOST_CONTENT_TYPE_(X) \
    X(Standard, 0)            \
    X(Autocorrected, 1)       \
    X(IntegerNumber, 2)       \
    X(DecimalNumber, 3) X(Alphanumeric, 4) X(Name, 5) X(EmailAddress, 6) X(Password, 7) X(Pin, 8) X(Custom, 9)
HOST_ENUM(ContentType, int32_t, HOST_CONTENT_TYPE_)
#define HOST_LINE_TYPE_(X) X(SingleLine, 0) X(MultiLineSubmit, 1) X(MultiLineNewline, 2)
HOST_ENUM(LineType, int32_t, HOST_LINE_TYPE_)

class InputField : public Selectable, public PointerClickHandler, public SelectHandler {
    HOST_COMPONENT(InputField, Selectable)
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    Ref<Text> textComponent;   // shows the text
    Ref<Graphic> placeholder;  // shown while the text is empty
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    int characterLimit = 0;  // [Limit: >= 0] 0 = no limit, in characters

    const std::string& text() const { return m_text; }
    void setText(std::string_view t);  // validated like typing; fires on a change
    bool isFocused() const { return m_focused; }
    int caretPosition() const { return m_caret; }     // in characters
    int selectionAnchor() const { return m_anchor; }  // the other end of the selection; the caret when none
    bool hasSelection() const { return m_anchor != m_caret; }
    std::string selectedText() const;
    void selectAll();
    void setCaretPosition(int p);
    void activateInputField();    // focus; the caret goes to the end
    void deactivateInputField();  // ends the edit (onEndEdit)
    // Inserts at the caret what passes the checks; answers how many characters were taken.
    int insert(std::string_view utf8);
    bool acceptsChar(uint32_t cp, size_t lengthSoFar) const;

    void onPointerClick(PointerEventData&) override;
    void onSelect() override {}
    void onDeselect() override { deactivateInputField(); }
    void update() override;  // typed text and keys while focused
    void onDisable() override;
    void awake() override;
    static void describe(TypeBuilder<InputField>& t);

private:
    void changed();
    void refreshShown();
    std::string m_text;
    bool deleteSelection(std::vector<uint32_t>& chars);  // true when something was selected
    void edited(std::vector<uint32_t>& chars);
    int m_caret = 0;
    int m_anchor = 0;
    bool m_focused = false;
};

}  // namespace host
