// A workbench world object. So far its type, which the experience events read; the recipes and the
// screen come with crafting.
#pragma once

#include "items/InteractionableBase.h"

#define WORKBENCH_TYPE_LIST(X) \
    X(NotSet, 0) X(Workbench_Creating, 1) X(Workbench_Scrapping, 2) X(Workbench_Grill, 3) X(Workbench_Bowmaker, 4)
HOST_ENUM(WorkbenchType, int32_t, WORKBENCH_TYPE_LIST)

class Workbench : public InteractionableBase {
    HOST_COMPONENT(Workbench, InteractionableBase)
public:
    WorkbenchType type = WorkbenchType::NotSet;
    static void describe(host::TypeBuilder<Workbench>& t) { t.field("type", &Workbench::type); }
};
