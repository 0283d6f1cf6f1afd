/*
 * Only an exact match is blanked, so a text with anything around the mark stays.
 */
#include "ui/common/UIHidePlaceholdersOnStart.h"

#include "host/ui/Graphic.h"

HOST_REGISTER(UIHidePlaceholdersOnStart)

void UIHidePlaceholdersOnStart::start() {
    for (host::Text* t : sceneObject().getComponentsInChildren<host::Text>(true))
        if (t->text() == "{Placeholder}") t->setText("");
}
