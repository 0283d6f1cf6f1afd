#include "ai/AI_Base.h"

HOST_REGISTER(AI_Base)

void AI_Base::setMyEnemy(AI_Target* e, bool bForceAlert) {
    myEnemy = e;
    bForcedAlert = bForceAlert;
}

void AI_Base::describe(host::TypeBuilder<AI_Base>& t) {
    t.field("soldierType", &AI_Base::soldierType).field("myEnemy", &AI_Base::myEnemy);
}
