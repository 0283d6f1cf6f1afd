// What a modal box's canvas does when it is created: it takes the interface scale, publishes
// itself, hides itself, and publishes its box, telling the box which canvas is its own.
#pragma once

#include "ui/common/UIScaler.h"

template <typename CanvasT, typename BoxT>
void publishModalCanvas(CanvasT& canvas) {
    UIScaler::applyUIScale(&canvas.sceneObject());
    CanvasT::Singleton = &canvas;
    canvas.sceneObject().setActive(false);
    if (BoxT* b = canvas.box.get()) {
        BoxT::Singleton = b;
        b->myCanvs = &canvas;
    }
}
