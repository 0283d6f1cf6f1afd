/*
 * Keeps the graphics level in force and the anti-aliasing samples in force as separate state,
 * since a switch may move the level alone. The level table is built once, and the list of names is
 * derived from it, so both share one order. A switch clamps its index, updates the state, then
 * tells the single listener; readers get a copy of the table row with the samples patched in.
 */
#include "host/core/QualitySettings.h"

#include <algorithm>

namespace host {

namespace {
int g_level = 0;
int g_samples = 0;  // the anti-aliasing in force: only switches with expensive changes move it
bool g_expensive = false;
std::function<void(int)> g_listener;
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() {
    using S = ShadowQuality;
    // Each level draws more than the one below it; shadows come in from the middle.
    static const std::vector<QualityLevel> kLevels{
        {"Very Low", S::Off, 0, 0, 0, 1.0f, 600, 0.3f},
        {"Low", S::Off, 0, 0, 0, 1.0f, 1200, 0.5f},
        {"Medium", S::Hard, 40, 1024, 0, 1.2f, 2500, 0.7f},
        {"High", S::Soft, 60, 1024, 2, 1.5f, 5000, 0.85f},
        {"Very High", S::Soft, 80, 2048, 2, 2.0f, 8000, 1.0f},
        {"Ultra", S::Soft, 120, 2048, 4, 2.5f, 12000, 1.0f},
    };
    return kLevels;
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> n;
        for (const QualityLevel& l : levels()) n.push_back(l.name);
        return n;
    }();
    return kNames;
}

int QualitySettings::qualityLevel() {
    return g_level;
}

bool QualitySettings::lastSwitchApplied() {
    return g_expensive;
}

QualityLevel QualitySettings::current() {
    // After a switch from level 0 straight to 5 without expensive changes, this returns the Ultra
    // row but with 0 samples instead of 4.
    QualityLevel l = levels()[size_t(g_level)];
    l.antiAliasing = g_samples;
    return l;
}

void QualitySettings::setQualityLevel(int index, bool applyExpensiveChanges) {
    int n = static_cast<int>(levels().size());
    int level = std::clamp(index, 0, n - 1);
    g_expensive = applyExpensiveChanges;
    // Comes before the early return, so repeating the current level with expensive changes still
    // updates the samples, though the listener is not called.
    if (applyExpensiveChanges) g_samples = levels()[size_t(level)].antiAliasing;
    if (level == g_level) return;
    // Stored before the call, so a listener that reads current() sees the new level.
    g_level = level;
    if (g_listener) g_listener(level);
}

void QualitySettings::setListener(std::function<void(int)> onChanged) {
    g_listener = std::move(onChanged);
}

void QualitySettings::reset() {
    g_level = 0;
    g_samples = levels()[0].antiAliasing;
    g_expensive = false;
    g_listener = nullptr;
}

}  // namespace host
