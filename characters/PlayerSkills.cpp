#include "characters/PlayerSkills.h"

#include <cmath>

HOST_REGISTER(PlayerSkills)

void PlayerSkills::describe(host::TypeBuilder<PlayerSkills>& t) {
    t.field("experience", &PlayerSkills::experience).field("level", &PlayerSkills::level);
}

void PlayerSkills::calcDerivedStuff() {
    int64_t L = level, E = experience;
    int64_t next = ((L + 1) * ((L + 1) * (L - 5) + 17) * 50 - 600) / 3;
    int64_t cur = (L * (L * (L - 6) + 17) * 50 - 600) / 3;
    expForNext = static_cast<int32_t>(next);
    remForNext = static_cast<int32_t>(next - E);
    expForNext_delta = static_cast<int32_t>(next - cur);
    frac =
        expForNext_delta != 0 ? static_cast<float>(remForNext) / static_cast<float>(expForNext_delta) : 0.0f;
    percent = static_cast<int32_t>(std::lround(frac * 100.0f));
}
