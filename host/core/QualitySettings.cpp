#include "host/core/QualitySettings.h"

#include <algorithm>

namespace host {

namespace {
int g_level = 0;
bool g_expensive = false;
std::function<void(int)> g_listener;
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> kNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return kNames;
}

int QualitySettings::qualityLevel() {
    return g_level;
}

bool QualitySettings::lastSwitchApplied() {
    return g_expensive;
}

void QualitySettings::setQualityLevel(int index, bool applyExpensiveChanges) {
    int n = static_cast<int>(names().size());
    int level = std::clamp(index, 0, n - 1);
    g_expensive = applyExpensiveChanges;
    if (level == g_level) return;
    g_level = level;
    if (g_listener) g_listener(level);
}

void QualitySettings::setListener(std::function<void(int)> onChanged) {
    g_listener = std::move(onChanged);
}

void QualitySettings::reset() {
    g_level = 0;
    g_expensive = false;
    g_listener = nullptr;
}

}  // namespace host
