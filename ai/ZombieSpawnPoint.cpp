#include "ai/ZombieSpawnPoint.h"

#include "host/core/Random.h"

HOST_REGISTER(ZombieSpawnPoint)

void ZombieSpawnPoint::setupRandomSpawnFlavour() {
    int r = host::Random::range(0, 100);
    if (r < 50)
        currentFlavour = WorldAnimalsFlavour::DefaultAll;
    else if (r < 60)
        currentFlavour = WorldAnimalsFlavour::OnlyZombies;
    else if (r < 80)
        currentFlavour = WorldAnimalsFlavour::WolvesPlague;
    else if (r < 90)
        currentFlavour = WorldAnimalsFlavour::TigerPlague;
    else
        currentFlavour = WorldAnimalsFlavour::SpidersPlague;
}
