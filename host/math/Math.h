// All of the host's math types.
#pragma once

#include "host/math/Color.h"
#include "host/math/Mathf.h"
#include "host/math/Matrix4x4.h"
#include "host/math/Quaternion.h"
#include "host/math/Shapes.h"
#include "host/math/Vector.h"
