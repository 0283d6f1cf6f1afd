// Ties the interface to the current world's frame: input and pointer dispatch in the input
// phase; fades, canvas sizes and layouts in the render phase. Started by the first canvas,
// graphic or injected event of a world, and gone with that world.
#pragma once

namespace host {

class Graphic;

class UiRuntime {
public:
    static void ensure();               // hooks the current world once
    static void addFading(Graphic& g);  // ticked each render phase until it settles
};

}  // namespace host
