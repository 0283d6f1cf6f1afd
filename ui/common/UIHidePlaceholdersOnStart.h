// Blanks, when it starts, every text below its object (hidden ones too) that still reads
// "{Placeholder}", the mark a screen's author leaves where the game fills in a text.
#pragma once

#include "host/core/Object.h"

class UIHidePlaceholdersOnStart : public host::Component {
    HOST_COMPONENT(UIHidePlaceholdersOnStart, host::Component)
public:
    void start() override;
};
