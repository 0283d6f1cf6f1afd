// Kept so existing includes keep working: SVMObject lives with the script bindings.
#pragma once

#include "script/bindings/SVMObject.h"
