#include "host/ui/InputField.h"

namespace host {

HOST_REGISTER(InputField)

namespace {

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(const std::vector<uint32_t>& cps) {
    std::string s;
    for (uint32_t c : cps) appendUtf8(s, c);
    return s;
}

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
    m_text.clear();
    m_caret = 0;
    insert(initial);  // a scene's text passes the same checks
    refreshShown();
}

bool InputField::acceptsChar(uint32_t c, size_t lengthSoFar) const {
    if (characterLimit > 0 && lengthSoFar >= static_cast<size_t>(characterLimit)) return false;
    if (c == '\r' || c == 0) return false;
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

int InputField::insert(std::string_view utf8) {
    std::vector<uint32_t> cur = decodeUtf8(m_text);
    int caret = mathf::clamp(m_caret, 0, static_cast<int>(cur.size()));
    int taken = 0;
    for (uint32_t c : decodeUtf8(utf8)) {
        if (!acceptsChar(c, cur.size())) continue;
        cur.insert(cur.begin() + caret, c);
        ++caret;
        ++taken;
    }
    m_caret = caret;
    if (taken > 0) {
        m_text = encode(cur);
        changed();
    }
    return taken;
}

void InputField::setText(std::string_view t) {
    std::string before = m_text;
    m_text.clear();
    m_caret = 0;
    std::vector<uint32_t> cur;
    for (uint32_t c : decodeUtf8(t))
        if (acceptsChar(c, cur.size())) cur.push_back(c);
    m_text = encode(cur);
    m_caret = static_cast<int>(cur.size());
    if (m_text != before)
        changed();
    else
        refreshShown();
}

void InputField::setCaretPosition(int p) {
    m_caret = mathf::clamp(p, 0, static_cast<int>(decodeUtf8(m_text).size()));
}

void InputField::changed() {
    refreshShown();
    onValueChanged.invoke(m_text);
}

void InputField::refreshShown() {
    if (Text* t = textComponent.get()) {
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
    m_caret = static_cast<int>(decodeUtf8(m_text).size());
    EventSystem::setSelected(&sceneObject());
}

void InputField::deactivateInputField() {
    if (!m_focused) return;
    m_focused = false;
    if (EventSystem::currentSelected() == &sceneObject()) EventSystem::setSelected(nullptr);
    onEndEdit.invoke(m_text);
}

void InputField::onPointerClick(PointerEventData&) {
    if (!m_focused) activateInputField();
}

void InputField::onDisable() {
    Selectable::onDisable();
    deactivateInputField();
}

void InputField::update() {
    if (!m_focused) return;
    bool control = Input::getKey(KeyCode::LeftControl) || Input::getKey(KeyCode::RightControl);
    if (control && Input::getKeyDown(KeyCode::V)) insert(Clipboard::text());
    if (control && Input::getKeyDown(KeyCode::C)) Clipboard::setText(m_text);
    if (Input::getKeyDown(KeyCode::Backspace) && m_caret > 0) {
        std::vector<uint32_t> cur = decodeUtf8(m_text);
        int caret = mathf::clamp(m_caret, 0, static_cast<int>(cur.size()));
        if (caret > 0) {
            cur.erase(cur.begin() + caret - 1);
            m_caret = caret - 1;
            m_text = encode(cur);
            changed();
        }
    }
    if (Input::getKeyDown(KeyCode::Delete)) {
        std::vector<uint32_t> cur = decodeUtf8(m_text);
        if (m_caret < static_cast<int>(cur.size())) {
            cur.erase(cur.begin() + m_caret);
            m_text = encode(cur);
            changed();
        }
    }
    if (Input::getKeyDown(KeyCode::LeftArrow)) setCaretPosition(m_caret - 1);
    if (Input::getKeyDown(KeyCode::RightArrow)) setCaretPosition(m_caret + 1);
    if (Input::getKeyDown(KeyCode::Home)) setCaretPosition(0);
    if (Input::getKeyDown(KeyCode::End)) setCaretPosition(1 << 30);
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
    if (Input::getKeyDown(KeyCode::Return) && lineType != LineType::MultiLineNewline)
        deactivateInputField();
    else if (Input::getKeyDown(KeyCode::Escape))
        deactivateInputField();
}

}  // namespace host
