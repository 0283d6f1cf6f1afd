// The platform's graphics quality levels: their names in order and the level in force. A switch
// is recorded and announced to listeners (a render back end may scale its work by it).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

class QualitySettings {
public:
    static const std::vector<std::string>& names();  // lowest first
    static int qualityLevel();                        // 0 until switched
    static bool lastSwitchApplied();                  // whether the last switch applied expensive changes
    // Clamped into the levels; listeners hear of a real change only.
    static void setQualityLevel(int index, bool applyExpensiveChanges);
    static void setListener(std::function<void(int)> onChanged);  // one listener; empty clears it
    static void reset();                                          // level 0, no listener (tests)
};

}  // namespace host
