// A weapon attachment template (a silencer or a scope) and the plain records that describe
// attachment points with their options.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "items/ViewWeapon.h"

class WeaponAttachment : public host::Component {
    HOST_COMPONENT(WeaponAttachment, host::Component)
public:
    AttachmentSlotType targetSlot = AttachmentSlotType::Silencer;  // the point it goes to
    static void describe(host::TypeBuilder<WeaponAttachment>& t) {
        t.field("targetSlot", &WeaponAttachment::targetSlot);
    }
};

// Nothing in the game reads or fills these two; they describe attachment points for tools.
struct AttachmentOption {
    HOST_STRUCT(AttachmentOption)
    bool bInWeaponModel = false;
    static void describe(host::StructBuilder<AttachmentOption>& b) {
        b.field("bInWeaponModel", &AttachmentOption::bInWeaponModel);
    }
};

struct AttachmentSlotDef {
    HOST_STRUCT(AttachmentSlotDef)
    AttachmentSlotType type = AttachmentSlotType::Silencer;
    host::Ref<host::Transform> point;  // weak
    std::vector<AttachmentOption> options;
    static void describe(host::StructBuilder<AttachmentSlotDef>& b) {
        b.field("type", &AttachmentSlotDef::type).field("point", &AttachmentSlotDef::point).field("options", &AttachmentSlotDef::options);
    }
};
