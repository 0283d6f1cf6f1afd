#include "ui/menus/UIOptions.h"

HOST_REGISTER(UIOptions)
