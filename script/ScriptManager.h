// Kept so existing includes keep working: ScriptManager lives with the script bindings.
#pragma once

#include "script/bindings/ScriptManager.h"
