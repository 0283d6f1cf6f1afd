// The platform's graphics quality levels: their names in order, what each one draws, and the level
// in force. A switch is recorded and announced to listeners; the render system reads the level's
// settings every frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

enum class ShadowQuality { Off, Hard, Soft };  // Soft: filtered edges

// What one level draws.
struct QualityLevel {
    std::string name;
    ShadowQuality shadows = ShadowQuality::Off;
    float shadowDistance = 0;   // [Units: m] from the camera; beyond it nothing is shadowed
    int shadowResolution = 0;   // [Units: texels] per side of the shadow map
    int antiAliasing = 0;       // samples per pixel: 0 (off), 2, 4 or 8
    float lodBias = 1;          // [Limit: > 0] scales an object's screen height for its LOD choice
    int particleBudget = 0;     // live particles over every system of the world
    float detailDensity = 1;    // [Limit: 0..1] share of a terrain's grass tufts that are drawn
};

class QualitySettings {
public:
    static const std::vector<std::string>& names();  // lowest first
    static const std::vector<QualityLevel>& levels();  // in the order of names()
    static int qualityLevel();                        // 0 until switched
    static bool lastSwitchApplied();                  // whether the last switch applied expensive changes
    // The settings of the level in force. Anti-aliasing is an expensive change: a switch that does
    // not apply those keeps the samples of the level last switched to with them.
    static QualityLevel current();
    // Clamped into the levels; listeners hear of a real change only.
    static void setQualityLevel(int index, bool applyExpensiveChanges);
    static void setListener(std::function<void(int)> onChanged);  // one listener; empty clears it
    static void reset();                                          // level 0, no listener (tests)
};

}  // namespace host
