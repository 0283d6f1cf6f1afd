/*
 * Registers the Buildable and Workbench types with the host, nothing more.
 */
#include "items/Buildable.h"
#include "items/Workbench.h"

HOST_REGISTER(Buildable)
HOST_REGISTER(Workbench)
