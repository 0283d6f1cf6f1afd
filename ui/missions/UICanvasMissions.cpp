#include "ui/missions/UICanvasMissions.h"

HOST_REGISTER(UICanvasMissions)
