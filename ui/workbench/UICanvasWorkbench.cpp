#include "ui/workbench/UICanvasWorkbench.h"

HOST_REGISTER(UICanvasWorkbench)
