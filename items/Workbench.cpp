/*
 * Passes a player's interaction on to the crafting screen, with this workbench.
 */
#include "items/Workbench.h"

#include "ui/workbench/UICanvasWorkbench.h"

void Workbench::onPlayerInteraction(TestVMAnim*) {
    UICanvasWorkbench::showUIWorkbenchSafe(this);
}
