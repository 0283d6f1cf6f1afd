/*
 * Finds the text for an item in two stages: a switch gives some kinds their own wording, then the
 * tests of ItemCategory give a shared text to whole groups. The pointer form reduces the item to
 * its kind, so two items of one kind read the same. An empty string means there is no text.
 */
#include "items/ItemDescriptions.h"

#include "items/ViewWeapon.h"

std::string ItemDescriptions::getDescriptionFor(const ViewWeapon* vw) {
    return vw ? getDescriptionFor(vw->itemType) : std::string();
}

std::string ItemDescriptions::getDescriptionFor(ItemType t) {
    switch (t) {
        case ItemType::HeavyWrench:
            // Adjacent literals are joined with nothing between them, so each piece but the last
            // must keep its trailing space or two words run together.
            return "Wrench is most effective when used to harvest metal and scrap from mechanical things. "
                   "You can "
                   "get more metal while harvesting old cars this way. Equip wrench to hand and attack car "
                   "with it "
                   "to use it.";
        case ItemType::Battery:
            return "This battery might still contain some of its old energy. Maybe it would be able to power "
                   "an "
                   "electric motor?";
        case ItemType::MetalPipe:
            return "Metal pipe is a basic material required for various build and crafting recipes.";
        case ItemType::ElectricMotor:
            return "Electric motor can be used to make some more elaborate things through the crafting "
                   "mechanism.";
        case ItemType::SleepingBag:
            return "Sleeping bag is used to save your game. Put it in your hands and then place on ground in "
                   "order "
                   "to create save game spot. This will also be a center of your base.";
        case ItemType::Wood:
            return "Wood is a basic material required to build and craft new stuff. Wood can be harvested "
                   "from "
                   "trees with an axe.";
        case ItemType::WP_Hammer:
            return "This hammer can be used to build new stuff. Equip it in your hand and make sure that you "
                   "have "
                   "enough building materials.";
        case ItemType::Stone:
            return "Stone is a basic material required for various build and crafting recipes. You can use "
                   "it to "
                   "build a simple campfire for cooking things.";
        // Raw meat and raw wings need their own cases: isFood accepts only the cooked forms, so
        // without these they would end with an empty text.
        case ItemType::Meat_Raw:
            return "This is a raw piece of meat. It should be cooked before eating. Use campfire or grill to "
                   "cook "
                   "it. You can build campfire or grill yourself.";
        case ItemType::Wing_Raw:
            return "This is a raw wing of bird. It should be cooked before eating. Use campfire or grill to "
                   "cook "
                   "it. You can build campfire or grill yourself.";
        case ItemType::Glue:
            return "Glue is a more advanced material required for various build and crafting recipes. Glue "
                   "can be "
                   "made from bones.";
        case ItemType::Bone:
            return "This is a big bone of some animal or a zombie. You might be able to create some glue "
                   "from it.";
        case ItemType::MetalSheet:
            return "Metal sheet is a basic material required for various build and crafting recipes.";
        case ItemType::WP_Crossbow:
            return "Crossbow is a great, silent weapon. It doesn't alert nearby enemies while shooting and "
                   "it "
                   "doesn't attract zombies.";
        case ItemType::SpiderFang:
            return "This spider fang has been harvested from spider itself. It still might contain some "
                   "amount of "
                   "its poison.";
        // Leaving the switch, rather than returning, is what lets the category tests below run.
        // Medical_Pills has no case, breaks here and gets the healing text.
        default:
            break;
    }
    // No kind belongs to two of these four groups, so their order does not affect the answer:
    // Food_Corn fails the first two tests and stops at the third. None of the kinds in the switch
    // is in these groups either; a case added there for, say, Medical_Bandage would replace its
    // shared text.
    if (ItemCategory::isMedical(t)) return "A medical item,  can be used to heal yourself immediatelly.";
    if (ItemCategory::isHelmet(t)) return "A wearable helmet, good for head protection.";
    if (ItemCategory::isFood(t))
        return "An eatable item, it can be used to regenerate food bar and replenish health slowly.";
    if (ItemCategory::isAmmo(t))
        return "Ammo for certain types of guns. There are several ammo types in the game.";
    // Reached by kinds with neither an own text nor a group, such as Tire or WP_AK47, and by
    // numbers outside the enum, which every test above rejects.
    return {};
}
