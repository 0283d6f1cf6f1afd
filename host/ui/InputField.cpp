/*
 * Edits one string of text from key presses, typed text and the clipboard, and mirrors it into a
 * Text and a placeholder. m_text holds UTF-8, but edits work on a decoded vector of code points,
 * and m_caret and m_anchor count those, not bytes. While focused, update() turns the frame's input
 * into calls to insert, deleteSelection and edited; edited writes m_text back, and changed redraws
 * and then fires onValueChanged. Ending the edit fires onEndEdit.
 */
#include "host/ui/InputField.h"

#include "host/ui/Clipboard.h"

namespace host {

HOST_REGISTER(InputField)

namespace {

bool isAsciiLetterOrDigit(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

void InputField::describe(TypeBuilder<InputField>& t) {
    t.field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("contentType", &InputField::contentType)
        .field("lineType", &InputField::lineType)
        .field("characterLimit", &InputField::characterLimit)
        .field("text", &InputField::m_text);
}

void InputField::awake() {
    Selectable::awake();
    std::string initial = m_text;
    // insert adds to the text that is there, so the field is emptied first or the initial text
    // would come out doubled.
    m_text.clear();
    m_caret = 0;
    insert(initial);  // a scene's text passes the same checks
    // insert returns early when it takes nothing, so an empty start text would otherwise leave the
    // placeholder unset.
    refreshShown();
}

// lengthSoFar counts the characters kept before this one; it serves both the limit and the test
// for a leading minus. In an IntegerNumber field "1-2" becomes "12", as the minus arrives at
// length 1.
bool InputField::acceptsChar(uint32_t c, size_t lengthSoFar) const {
    if (characterLimit > 0 && lengthSoFar >= static_cast<size_t>(characterLimit)) return false;
    if (c == '\r' || c == 0) return false;
    // Must come before the control range below, which would refuse the line break too.
    if (c == '\n') return lineType == LineType::MultiLineNewline && contentType == ContentType::Standard;
    if (c < 0x20 || c == 0x7F) return false;
    switch (contentType) {
        case ContentType::Alphanumeric:
            return isAsciiLetterOrDigit(c);
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            return (c >= '0' && c <= '9') ||
                   (c == '-' && lengthSoFar == 0 && contentType == ContentType::IntegerNumber);
        case ContentType::DecimalNumber:
            return (c >= '0' && c <= '9') || c == '.' || (c == '-' && lengthSoFar == 0);
        default:
            return true;
    }
}

// With "abcd", "bc" selected and "X" typed, base shrinks to "ad", X goes in at 1, and the text
// becomes "aXd" with the caret at 2. The limit is checked against the shortened text, so a full
// field can still have its selection replaced. A refused character is skipped and the rest still
// goes in.
int InputField::insert(std::string_view utf8) {
    std::vector<uint32_t> cur = decodeUtf8(m_text);
    std::vector<uint32_t> base = cur;
    int caret = m_caret, anchor = m_anchor;
    deleteSelection(base);  // what is typed replaces the selection, if any of it is taken
    int at = mathf::clamp(m_caret, 0, static_cast<int>(base.size()));
    int taken = 0;
    for (uint32_t c : decodeUtf8(utf8)) {
        if (!acceptsChar(c, base.size())) continue;
        base.insert(base.begin() + at, c);
        ++at;
        ++taken;
    }
    // deleteSelection has already moved caret and anchor, while m_text is untouched; putting both
    // back keeps the old selection.
    if (taken == 0) {
        m_caret = caret;
        m_anchor = anchor;
        return 0;
    }
    // Set before edited, whose listeners may read the caret.
    m_caret = m_anchor = at;
    edited(base);
    return taken;
}

// Erases from the caller's vector and collapses caret and anchor to the left end. m_text keeps the
// old text until the caller passes the vector to edited.
bool InputField::deleteSelection(std::vector<uint32_t>& chars) {
    int n = static_cast<int>(chars.size());
    int a = mathf::clamp(std::min(m_caret, m_anchor), 0, n),
        b = mathf::clamp(std::max(m_caret, m_anchor), 0, n);
    m_caret = m_anchor = a;
    if (a == b) return false;
    chars.erase(chars.begin() + a, chars.begin() + b);
    return true;
}

void InputField::edited(std::vector<uint32_t>& chars) {
    m_text = encodeUtf8(chars);
    changed();
}

std::string InputField::selectedText() const {
    std::vector<uint32_t> cur = decodeUtf8(m_text);
    int n = static_cast<int>(cur.size());
    int a = mathf::clamp(std::min(m_caret, m_anchor), 0, n),
        b = mathf::clamp(std::max(m_caret, m_anchor), 0, n);
    return encodeUtf8(std::vector<uint32_t>(cur.begin() + a, cur.begin() + b));
}

void InputField::selectAll() {
    m_anchor = 0;
    m_caret = static_cast<int>(decodeUtf8(m_text).size());
}

// The event depends on the filtered result: an IntegerNumber field holding "12" and given "1x2"
// ends at "12" again and fires nothing. The caret goes to the end either way.
void InputField::setText(std::string_view t) {
    std::string before = m_text;
    m_text.clear();
    m_caret = 0;
    std::vector<uint32_t> cur;
    for (uint32_t c : decodeUtf8(t))
        if (acceptsChar(c, cur.size())) cur.push_back(c);
    m_text = encodeUtf8(cur);
    m_caret = m_anchor = static_cast<int>(cur.size());
    if (m_text != before)
        changed();
    else
        refreshShown();
}

void InputField::setCaretPosition(int p) {
    m_caret = m_anchor = mathf::clamp(p, 0, static_cast<int>(decodeUtf8(m_text).size()));
}

void InputField::changed() {
    refreshShown();
    onValueChanged.invoke(m_text);
}

void InputField::refreshShown() {
    if (Text* t = textComponent.get()) {
        // One star per character, not per byte, so a two-byte letter shows a single star.
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            t->setText(std::string(decodeUtf8(m_text).size(), '*'));
        else
            t->setText(m_text);
    }
    if (Graphic* p = placeholder.get()) p->sceneObject().setActive(m_text.empty());
}

void InputField::activateInputField() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    m_focused = true;
    selectAll();  // typing at once replaces what was there
    EventSystem::setSelected(&sceneObject());
}

void InputField::deactivateInputField() {
    if (!m_focused) return;
    // Cleared before the selection is dropped: if that leads to onDeselect, the nested call
    // returns at the check above and onEndEdit fires once.
    m_focused = false;
    if (EventSystem::currentSelected() == &sceneObject()) EventSystem::setSelected(nullptr);
    onEndEdit.invoke(m_text);
}

void InputField::onPointerClick(PointerEventData&) {
    // A click in a field that already has focus must not select everything again.
    if (!m_focused) activateInputField();
}

void InputField::onDisable() {
    Selectable::onDisable();
    deactivateInputField();
}

void InputField::update() {
    if (!m_focused) return;
    bool control = Input::getKey(KeyCode::LeftControl) || Input::getKey(KeyCode::RightControl);
    bool shift = Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift);
    std::vector<uint32_t> cur = decodeUtf8(m_text);
    int length = static_cast<int>(cur.size());
    if (control && Input::getKeyDown(KeyCode::A)) selectAll();
    if (control && (Input::getKeyDown(KeyCode::C) || Input::getKeyDown(KeyCode::X)) && hasSelection())
        Clipboard::setText(selectedText());
    if (control && Input::getKeyDown(KeyCode::X) && deleteSelection(cur)) edited(cur);
    if (control && Input::getKeyDown(KeyCode::V)) insert(Clipboard::text());
    if (Input::getKeyDown(KeyCode::Backspace) || Input::getKeyDown(KeyCode::Delete)) {
        // A cut or paste above may have changed m_text, so the earlier copy could be stale.
        cur = decodeUtf8(m_text);
        length = static_cast<int>(cur.size());
        if (!deleteSelection(cur)) {
            bool back = Input::getKeyDown(KeyCode::Backspace);
            // With "abc" and the caret at 2, Backspace removes index 1 and the caret moves to 1;
            // Delete removes index 2 and the caret stays. At either end of the text the index
            // falls outside and nothing happens.
            int at = back ? m_caret - 1 : m_caret;
            if (at >= 0 && at < length) {
                cur.erase(cur.begin() + at);
                m_caret = m_anchor = at;
                edited(cur);
            }
        } else {
            edited(cur);
        }
    }
    // Arrows, Home and End move the caret; with Shift they stretch the selection.
    int target = m_caret;
    if (Input::getKeyDown(KeyCode::LeftArrow)) target = m_caret - 1;
    if (Input::getKeyDown(KeyCode::RightArrow)) target = m_caret + 1;
    if (Input::getKeyDown(KeyCode::Home)) target = 0;
    if (Input::getKeyDown(KeyCode::End)) target = length;
    if (target != m_caret) {
        // setCaretPosition clamps the target but also collapses the selection, so Shift needs the
        // old anchor put back.
        int anchor = m_anchor;
        setCaretPosition(target);
        if (shift) m_anchor = anchor;
    }
    // With Control held the letter belongs to a shortcut and must not be typed as well.
    if (!control && !Input::inputString().empty()) {
        // A line break typed into a single line ends the edit instead.
        std::string typed = Input::inputString();
        size_t nl = typed.find('\n');
        bool ends = lineType != LineType::MultiLineNewline && nl != std::string::npos;
        insert(ends ? typed.substr(0, nl) : typed);
        if (ends) {
            deactivateInputField();
            return;
        }
    }
    // Comes after the typed text, so characters from the same frame are in m_text when onEndEdit
    // fires. Escape ends the edit too and keeps the text.
    if (Input::getKeyDown(KeyCode::Return) && lineType != LineType::MultiLineNewline)
        deactivateInputField();
    else if (Input::getKeyDown(KeyCode::Escape))
        deactivateInputField();
}

}  // namespace host
