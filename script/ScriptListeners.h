// Kept so existing includes keep working: ScriptListeners lives with the script bindings.
#pragma once

#include "script/bindings/ScriptListeners.h"
