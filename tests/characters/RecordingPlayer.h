// The player with the button messages it receives written down ("down Attack", "held Attack",
// "up Attack") instead of acted on.
#pragma once

#include <string>
#include <vector>

#include "characters/TestVMAnim.h"

class RecordingPlayer : public TestVMAnim {
    HOST_COMPONENT(RecordingPlayer, TestVMAnim)
public:
    std::vector<std::string> got;
    void onKeyDown(ButtonAction a) override { got.push_back("down " + host::enumName(a)); }
    void onKeyHeld(ButtonAction a) override { got.push_back("held " + host::enumName(a)); }
    void onKeyUp(ButtonAction a) override { got.push_back("up " + host::enumName(a)); }
};
