// Kept so existing includes keep working: SVMObjectAccessor lives with the script bindings.
#pragma once

#include "script/bindings/SVMObjectAccessor.h"
