// The property tables of interface elements: texts (colour, text, alignment, font style and
// size), buttons (the click callback), images (colour, sprite, pointer rays) and sprites.
// Targets: the held element or sprite itself.
#pragma once

#include <vector>

#include "script_library/properties/ClassAccessor.h"

namespace host {
class Text;
class Button;
class Image;
class Sprite;
}  // namespace host

namespace SVM {

class TextAccessors {
public:
    using Target = host::Text;
    // [Units: bytes] a longer text from a script is cut there: scripts come from downloads, and
    // every shown character is laid out each frame.
    static constexpr size_t MAX_SHOWN_TEXT = 16384;

    static const std::vector<ClassAccessor<Target>>& list();  // 6 entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& t);  // no value
    static ValuePtr Set_Color(Target& t, const ValuePtr& sv);
    static ValuePtr Get_Text(Target& t);
    static ValuePtr Set_Text(Target& t, const ValuePtr& sv);
    static ValuePtr Get_Alignment(Target& t);  // the anchor's name
    static ValuePtr Set_Alignment(Target& t, const ValuePtr& sv);  // a name (case-blind) or 0..8
    static ValuePtr Get_FontStyle(Target& t);
    static ValuePtr Set_FontStyle(Target& t, const ValuePtr& sv);  // a name (case-blind) or 0..3
    static ValuePtr Get_FontSize(Target& t);                       // "fontSize" and "size"
    static ValuePtr Set_FontSize(Target& t, const ValuePtr& sv);   // the whole number
};

class ButtonAccessors {
public:
    using Target = host::Button;
    static const std::vector<ClassAccessor<Target>>& list();  // 3 entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& b);  // no value; writes do nothing
    static ValuePtr Set_Color(Target& b, const ValuePtr& sv);
    static ValuePtr Get_Text(Target& b);  // the label is a text element of its own
    static ValuePtr Set_Text(Target& b, const ValuePtr& sv);
    static ValuePtr Get_OnClick(Target& b);  // no value; makes sure of the script object
    // One click handler on the button however often written; the path replaces the old one.
    static ValuePtr Set_OnClick(Target& b, const ValuePtr& sv);
};

class ImageAccessors {
public:
    using Target = host::Image;
    static const std::vector<ClassAccessor<Target>>& list();  // 3 entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& i);  // no value
    static ValuePtr Set_Color(Target& i, const ValuePtr& sv);
    static ValuePtr Get_Sprite(Target& i);  // a handle holding nothing without a sprite
    static ValuePtr Set_Sprite(Target& i, const ValuePtr& sv);  // what holds no sprite clears it
    static ValuePtr Get_RaycastTarget(Target& i);
    static ValuePtr Set_RaycastTarget(Target& i, const ValuePtr& sv);
};

class SpriteAccessors {
public:
    using Target = host::Sprite;
    static const std::vector<ClassAccessor<Target>>& list();  // 1 entry
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_Color(Target& s);  // no value; writes do nothing
    static ValuePtr Set_Color(Target& s, const ValuePtr& sv);
};

}  // namespace SVM
