#include "environment/GrassGeneratorForMeshWorld.h"

HOST_REGISTER(GrassGeneratorForMeshWorld)
