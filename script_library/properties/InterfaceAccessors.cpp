/*
 * Defines the property tables of four interface targets: texts, buttons, images and sprites. In
 * each, list() names the functions, api() builds the lookup, and the function found works directly
 * on the host object it receives by reference. Some entries give no value or ignore the write, yet
 * their names still count as found. The button part links the host's click event to the script
 * object of the same scene object, which keeps the callback path.
 */
#include "script_library/properties/InterfaceAccessors.h"

#include "host/core/Log.h"
#include "host/ui/Graphic.h"
#include "host/ui/Selectable.h"
#include "host/ui/Sprite.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/PropertyValues.h"

namespace SVM {

namespace {

// The position of a name is the numeric value of host::TextAnchor, because the code casts between
// the two: index 4 is MiddleCenter. Reordering the names would change what scripts set and read.
// kStyles is tied to host::FontStyle in the same way.
const char* const kAnchors[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
const char* const kStyles[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};

// The listener key of a button's script click handler: adding it again replaces it.
const std::string kClickKey = "SVMObject.buttonClickHandler";

}  // namespace

// ---- text ----

using TA = TextAccessors;

ValuePtr TA::Get_Color(host::Text&) { return nullptr; }
// The color can be written but not read back, as Get_Color gives no value.
ValuePtr TA::Set_Color(host::Text& t, const ValuePtr& sv) {
    t.color = props::color(sv);
    return nullptr;
}
ValuePtr TA::Get_Text(host::Text& t) { return props::str(t.text()); }
ValuePtr TA::Set_Text(host::Text& t, const ValuePtr& sv) {
    std::string s = props::text(sv);
    if (s.size() > MAX_SHOWN_TEXT) {
        // The message is built before the cut so that it shows the original size. The second
        // number is the limit; the text that remains can be a few bytes shorter.
        host::Log::warning("text: " + std::to_string(s.size()) + " bytes cut to " + std::to_string(MAX_SHOWN_TEXT));
        // s[cut] is the first byte to be dropped. Bytes of the form 10xxxxxx continue a UTF-8
        // character, so if the limit falls on the third byte of a three-byte character, cut moves
        // back two places to its lead byte and the whole character goes.
        size_t cut = MAX_SHOWN_TEXT;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
        s.resize(cut);
    }
    t.setText(std::move(s));
    return nullptr;
}
ValuePtr TA::Get_Alignment(host::Text& t) {
    int a = static_cast<int>(t.alignment);
    // A value outside the table reads as the first name, UpperLeft, instead of indexing past the
    // array.
    return props::str(a >= 0 && a < 9 ? kAnchors[a] : kAnchors[0]);
}
ValuePtr TA::Set_Alignment(host::Text& t, const ValuePtr& sv) {
    int a = props::pickNamed(sv, kAnchors, 9, "alignment", "anchor");
    // A negative index means that no name was picked, and the alignment then stays as it was.
    if (a >= 0) t.alignment = static_cast<host::TextAnchor>(a);
    return nullptr;
}
ValuePtr TA::Get_FontStyle(host::Text& t) {
    int s = static_cast<int>(t.fontStyle);
    return props::str(s >= 0 && s < 4 ? kStyles[s] : kStyles[0]);
}
ValuePtr TA::Set_FontStyle(host::Text& t, const ValuePtr& sv) {
    int st = props::pickNamed(sv, kStyles, 4, "fontStyle", "style");
    if (st >= 0) t.fontStyle = static_cast<host::FontStyle>(st);
    return nullptr;
}
ValuePtr TA::Get_FontSize(host::Text& t) { return props::num(static_cast<float>(t.fontSize)); }
ValuePtr TA::Set_FontSize(host::Text& t, const ValuePtr& sv) {
    t.fontSize = props::whole(sv);
    return nullptr;
}

// "size" is a second name for the font size here, whereas on an array handle the same word gives
// the number of elements.
const std::vector<ClassAccessor<host::Text>>& TA::list() {
    static const std::vector<ClassAccessor<host::Text>> entries = {
        {"color", Get_Color, Set_Color},
        {"text", Get_Text, Set_Text},
        {"alignment", Get_Alignment, Set_Alignment},
        {"fontStyle", Get_FontStyle, Set_FontStyle},
        {"fontSize", Get_FontSize, Set_FontSize},
        {"size", Get_FontSize, Set_FontSize},
    };
    return entries;
}
const ClassAccessorManager<host::Text>& TA::api() {
    return tableApi<TA>();
}

// ---- button ----

using BA = ButtonAccessors;

ValuePtr BA::Get_Color(host::Button&) { return nullptr; }
// A button has no color or text of its own in this table: both names are known, but writes to them
// are ignored.
ValuePtr BA::Set_Color(host::Button&, const ValuePtr&) { return nullptr; }
ValuePtr BA::Get_Text(host::Button&) { return nullptr; }
ValuePtr BA::Set_Text(host::Button&, const ValuePtr&) { return nullptr; }
ValuePtr BA::Get_OnClick(host::Button& b) {
    getSVMObject(&b.sceneObject());
    return nullptr;
}
ValuePtr BA::Set_OnClick(host::Button& b, const ValuePtr& sv) {
    SVMObject* o = getSVMObject(&b.sceneObject());
    if (!o) return nullptr;
    // The listener captures this reference instead of the raw pointer and asks it for the object
    // at each click, so it can do nothing when there is no object left.
    host::Ref<SVMObject> weak(o);
    b.onClick.removeListener(kClickKey);
    b.onClick.addListener(kClickKey, [weak] {
        if (SVMObject* target = weak.get()) target->buttonClickHandler();
    });
    // The path is stored on the script object and not in the listener, which only forwards the
    // click. The callback in force is thus the one assigned last.
    o->setOnClick(props::callbackPath(sv));
    return nullptr;
}

const std::vector<ClassAccessor<host::Button>>& BA::list() {
    static const std::vector<ClassAccessor<host::Button>> entries = {
        {"color", Get_Color, Set_Color},
        {"text", Get_Text, Set_Text},
        {"onClick", Get_OnClick, Set_OnClick},
    };
    return entries;
}
const ClassAccessorManager<host::Button>& BA::api() {
    return tableApi<BA>();
}

// ---- image ----

using IA = ImageAccessors;

ValuePtr IA::Get_Color(host::Image&) { return nullptr; }
ValuePtr IA::Set_Color(host::Image& i, const ValuePtr& sv) {
    i.color = props::color(sv);
    return nullptr;
}
// Each read builds a new handle, so two reads give separate handle objects. An image without a
// sprite still gives a handle, one whose sprite member is empty.
ValuePtr IA::Get_Sprite(host::Image& i) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->spr = i.sprite.get();
    return props::handleValue(std::move(h));
}
ValuePtr IA::Set_Sprite(host::Image& i, const ValuePtr& sv) {
    SVMObjectAccessor* h = props::handle(sv);
    // A value that is not a handle, null included, clears the image's sprite.
    i.sprite = h ? h->getSprite() : nullptr;
    return nullptr;
}
ValuePtr IA::Get_RaycastTarget(host::Image& i) { return props::flag(i.raycastTarget); }
ValuePtr IA::Set_RaycastTarget(host::Image& i, const ValuePtr& sv) {
    i.raycastTarget = props::truth(sv);
    return nullptr;
}

const std::vector<ClassAccessor<host::Image>>& IA::list() {
    static const std::vector<ClassAccessor<host::Image>> entries = {
        {"color", Get_Color, Set_Color},
        {"sprite", Get_Sprite, Set_Sprite},
        {"raycastTarget", Get_RaycastTarget, Set_RaycastTarget},
    };
    return entries;
}
const ClassAccessorManager<host::Image>& IA::api() {
    return tableApi<IA>();
}

// ---- sprite ----

using SA = SpriteAccessors;

ValuePtr SA::Get_Color(host::Sprite&) { return nullptr; }
ValuePtr SA::Set_Color(host::Sprite&, const ValuePtr&) { return nullptr; }

// The single entry makes "color" a known name on sprites, although reading it gives no value and
// writing it changes nothing.
const std::vector<ClassAccessor<host::Sprite>>& SA::list() {
    static const std::vector<ClassAccessor<host::Sprite>> entries = {
        {"color", Get_Color, Set_Color},
    };
    return entries;
}
const ClassAccessorManager<host::Sprite>& SA::api() {
    return tableApi<SA>();
}

}  // namespace SVM
