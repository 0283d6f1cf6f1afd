/*
 * Supplies the neutral answers a subclass inherits for whatever it does not override: a label read
 * from data, one fixed hint, no effect on use. Only uiName is described to the host.
 */
#include "items/InteractionableBase.h"

HOST_REGISTER(InteractionableBase)

std::string InteractionableBase::getLabel() const {
    return uiName;
}
std::string InteractionableBase::getHint() const {
    return "Press USE to interact";
}
bool InteractionableBase::isCarryable() const {
    return false;
}
float InteractionableBase::getPlacingOffset() const {
    return 0.0f;
}
void InteractionableBase::onPlayerInteraction(TestVMAnim*) {}
bool InteractionableBase::isStorageInventory() const {
    return false;
}

void InteractionableBase::describe(host::TypeBuilder<InteractionableBase>& t) {
    t.field("uiName", &InteractionableBase::uiName);
}
