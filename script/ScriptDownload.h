// Kept so existing includes keep working: ScriptDownload lives with the script bindings.
#pragma once

#include "script/bindings/ScriptDownload.h"
