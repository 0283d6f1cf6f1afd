#include "ui/level/CanvasLevel.h"

HOST_REGISTER(CanvasLevel)
