// The underwater screen effect of the player's camera. For now only its quality levels,
// which the player's settings answer.
#pragma once

enum class UnderwaterQuality { None = 0, Fast = 1, Normal = 2, Best = 3 };
