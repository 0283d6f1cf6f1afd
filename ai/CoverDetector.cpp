#include "ai/CoverDetector.h"

#include "characters/AI_Target.h"

HOST_REGISTER(CoverDetector)

void CoverDetector::describe(host::TypeBuilder<CoverDetector>& t) {
    t.field("ai", &CoverDetector::ai);
}
