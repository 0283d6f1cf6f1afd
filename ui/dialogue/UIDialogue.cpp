#include "ui/dialogue/UIDialogue.h"

HOST_REGISTER(UIDialogue)
