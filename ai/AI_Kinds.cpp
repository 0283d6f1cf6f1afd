/*
 * Registers the animal body with the host as a component type.
 */
#include "ai/AI_Animal.h"

HOST_REGISTER(AI_Animal)
