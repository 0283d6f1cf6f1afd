// Kept so existing includes keep working: RunScriptOnAwake lives with the script bindings.
#pragma once

#include "script/bindings/RunScriptOnAwake.h"
