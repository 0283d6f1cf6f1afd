#include "items/Buildable.h"
#include "items/StorageInventory.h"
#include "items/Workbench.h"

HOST_REGISTER(StorageInventory)
HOST_REGISTER(Buildable)
HOST_REGISTER(Workbench)
