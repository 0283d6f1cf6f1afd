// The scene's catalogue of furniture templates that generated houses furnish their rooms from.
// Templates are scene objects kept at the top of the scene (or under an untransformed parent),
// usually inactive; rooms get activated copies.
#pragma once

#include <vector>

#include "host/core/Object.h"

namespace house {

class FurnitureList : public host::Component {
    HOST_COMPONENT(FurnitureList, host::Component)
public:
    using Template = host::Ref<host::SceneObject>;
    using Templates = std::vector<Template>;

    Templates def_ceilingLamps;
    Templates bathroomToiletPrefabs, bathroomSinkPrefabs;
    Templates tvSetupPrefabs, centerTables, cabinets;
    Templates fridges, washingMachines;
    Template bed, sofa, desk, industrialSink, bathtub, simplestBookshelf;
    Templates lockers;
    Template officeDesk, fillingCabinet, vendingMachineSnacks, vendingMachineDrinks;
    Templates oldArmchairs;
    Templates officeDeskSetups;

    static void describe(host::TypeBuilder<FurnitureList>& t);

    static host::SceneObject* getRandomPrefab(const Templates& list);  // none for an empty list
    // An activated copy of a random template at centre; none for an empty list.
    static host::SceneObject* instantiateRandomPrefab(const Templates& list, host::Vector3 centre);
    host::SceneObject* spawnRandomLampAt(host::Vector3 centre) const {
        return instantiateRandomPrefab(def_ceilingLamps, centre);
    }

    host::SceneObject* getRandomOfficeDeskSetup() const { return getRandomPrefab(officeDeskSetups); }
    host::SceneObject* getRandomWashingMachine() const { return getRandomPrefab(washingMachines); }
    host::SceneObject* getRandomLockerPrefab() const { return getRandomPrefab(lockers); }
    host::SceneObject* getRandomFridgePrefab() const { return getRandomPrefab(fridges); }
    host::SceneObject* getRandomSinkPrefab() const { return getRandomPrefab(bathroomSinkPrefabs); }
    host::SceneObject* getRandomTableSetupPrefab() const { return getRandomPrefab(centerTables); }
    host::SceneObject* getRandomTVSetupPrefab() const { return getRandomPrefab(tvSetupPrefabs); }
    host::SceneObject* getRandomToiletPrefab() const { return getRandomPrefab(bathroomToiletPrefabs); }
    host::SceneObject* getRandomCabinetPrefab() const { return getRandomPrefab(cabinets); }
};

// Fills every empty entry of the FurnitureList on its object with stand-in templates of our own:
// boxes and cylinders from the mesh builder, kept inactive under one untransformed root.
class StandInFurniture : public host::Component {
    HOST_COMPONENT(StandInFurniture, host::Component)
public:
    void awake() override;
    // The same for any catalogue; the templates go under a new inactive root "FurnitureTemplates".
    static void fill(FurnitureList& list);
};

}  // namespace house
