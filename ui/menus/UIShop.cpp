/*
 * Fills one list screen with the in-game shop, the start locations or the start roles, and carries
 * out the row the player picks. A click copies the row into a Choice; a free row runs at once,
 * while a row with a negative price first asks, shows a rewarded video and waits for its answer.
 * Both ways end in execute, which gives items, changes the world, or moves a new game on from
 * location to role to level load. The current list is kept in mode, and late answers are checked
 * against it. Building a list replaces the rows of the one before.
 */
#include "ui/menus/UIShop.h"

#include "ai/DevTools.h"
#include "characters/TestVMAnim.h"
#include "environment/FogManager.h"
#include "environment/TimeOfDay.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/SaveLoad.h"
#include "items/AudioRefs.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIExtensions.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UILevelSelect.h"

using namespace host;
using Code = UIShopItemCode;

HOST_REGISTER(UIShopItem)
HOST_REGISTER(UIShop)

// ---- a row ----------------------------------------------------------------------------------

void UIShopItem::describe(TypeBuilder<UIShopItem>& t) {
    // The string names stand apart from the members, so renaming a member does not rename its
    // string.
    t.field("title", &UIShopItem::title)
        .field("desc", &UIShopItem::desc)
        .field("priceText", &UIShopItem::priceText)
        .field("imgIcon", &UIShopItem::imgIcon)
        .field("price", &UIShopItem::price)
        .field("code", &UIShopItem::code)
        .field("loc", &UIShopItem::loc)
        .field("role", &UIShopItem::role)
        .field("owner", &UIShopItem::owner)
        .method("onClicked", &UIShopItem::onClicked, MarkBindable);
}

// The number is stored even when the row has no label, because onClickedItem decides by it. A
// price above 0 leaves the label text as it was.
void UIShopItem::setPrice(int32_t p) {
    price = p;
    Text* t = priceText.get();
    if (!t) return;
    if (p == 0) t->setText("[FREE]");
    else if (p < 0) t->setText("WATCH VIDEO AD TO GET");
}

void UIShopItem::setName(const std::string& s) {
    if (Text* t = title.get()) t->setText(s);
}

void UIShopItem::setDesc(const std::string& s) {
    if (Text* t = desc.get()) t->setText(s);
}

void UIShopItem::setIcon(Sprite* s) {
    showIcon(imgIcon.get(), s);
}

// The owner is looked up at click time; a row whose screen is gone, or that addItem never gave
// one, ignores the click.
void UIShopItem::onClicked() {
    if (UIShop* o = owner.get()) o->onClickedItem(this);
}

// ---- the screen -----------------------------------------------------------------------------

void UIShop::describe(TypeBuilder<UIShop>& t) {
    t.field("title", &UIShop::title)
        .field("mode", &UIShop::mode)
        .field("itemsList", &UIShop::itemsList)
        .field("pfbItem", &UIShop::pfbItem)
        .field("chosenLocation", &UIShop::chosenLocation)
        .method("onClickedCloseButton", &UIShop::onClickedCloseButton, MarkBindable);
}

// Publishes the screen before hiding it, so the static show calls can find it while it is
// inactive. The template row is hidden too, leaving only its copies to be seen.
void UIShop::awake() {
    Singleton = this;
    if (UIShopItem* row = pfbItem.get()) row->sceneObject().setActive(false);
    sceneObject().setActive(false);
}

void UIShop::onDestroy() {
    // Clears the pointer only when it still names this screen, so a second instance that has since
    // taken over stays published.
    if (Singleton == this) Singleton.reset();
}

void UIShop::showShop() {
    UIShop* s = Singleton.get();
    if (!s) return;
    // The rows are rebuilt on each opening, before the screen becomes active, so the player does
    // not see the previous list.
    s->setupShop_inGame();
    s->sceneObject().setActive(true);
}

void UIShop::showSelectSpawnLocation() {
    UIShop* s = Singleton.get();
    if (!s) return;
    s->setupShop_selectSpawn();
    s->sceneObject().setActive(true);
}

void UIShop::hideShop() {
    if (UIShop* s = Singleton.get()) s->sceneObject().setActive(false);
}

// Asks for activity in the hierarchy, so a shop that is switched on beneath an inactive parent
// counts as not visible.
bool UIShop::isShopVisible() {
    UIShop* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

void UIShop::setTitle(const std::string& s) {
    if (Text* t = title.get()) t->setText(s);
}

// A row may be the one whose button is being pressed: hidden now, destroyed at the frame's end.
void UIShop::clearRows() {
    // The entries are references that may have gone empty, so each one is resolved before use.
    for (auto& r : items)
        if (UIShopItem* row = r.get()) {
            row->sceneObject().setActive(false);
            destroy(&row->sceneObject());
        }
    // Forgets the old rows at once, though their objects live until the frame's end; the rows
    // added next are then the only ones in the list.
    items.clear();
}

// Every row here gets the price -1, so nothing in this list is given without a finished video. For
// example, Hammer goes through the question, the video and adHandler, and then execute gives 1
// hammer, 35 wood, 5 metal pipes and 5 metal sheets.
void UIShop::setupShop_inGame() {
    setTitle("Shop");
    mode = SHopMode::ShopInGame;
    clearRows();
    struct Row {
        const char* title;
        const char* desc;
        Code code;
    };
    static const Row rows[] = {
        {"Bazooka", "Get bazooka with ammo so you can BLOW UP your enemies.", Code::GetBazooka},
        {"Hammer", "Get hammer needed to build stuff. Also gives you some basic crafting materials.", Code::GetHammer},
        {"Ice axe", "Rugged axe for field operation. This axe can help you harvest wood from trees faster.",
         Code::GetIceAxe},
        {"AWP", "Sniper rifle for experienced players with a great zoom capability. Extra ammo pack included.",
         Code::GetAWPAndAmmo},
        {"STG44", "Assault rifle using 7.92mm ammo with 32 bullets clip. Extra ammo pack included.",
         Code::GetSTG44AndAmmo},
        {"MP40", "Machine gun using 9mm ammo with 32 bullets clip.  Extra ammo pack included.", Code::GetMP40AndAmmo},
        {"Frag Gremades", "Get a big pack (15) of frag grenades for some explosive fun.", Code::GetFragGrenades},
        {"Wood Pack", "Get a wood pack in order to speed up your building (250 wood).", Code::GetWoodPack},
        {"Metal Pack", "Get a metal pack in order to speed up your building (250 metal, 50 metal pipes).",
         Code::GetMetalPack},
        {"Medical Set", "Get medical sets to ensure your health (medkits and bandanges).", Code::GetMedicalSet},
        {"Motor Traps", "Get 3 motor traps.", Code::GetMotorTraps},
        {"Food pack", "Get a collection of various food types.", Code::GetFood},
        {"Get Double Shotgun",
         "Shotgun is a short-range weapon shooting multiple bullets and once, GREAT for hunting zombies. Ammo "
         "included.",
         Code::GetShotgun},
        {"Remove & disable enemies",
         "Remove and disable all AI soldiers/humans/monsters (they won't spawn any more)",
         Code::Dev_RemoveAllAndDisableAIs},
        {"Zombie", "Spawn zombie in front of you.", Code::Dev_SpawnZombie},
        {"Set Midday", "Set the time to noon (midday).", Code::SetHourMidday},
        {"Set Midnight", "Set the time to midnight.", Code::SetHourMidnight},
        {"Set Sunny", "Change current weather to sunny (stop rain, etc)", Code::SetWeatherSunny},
        {"Set Rainy", "Change current weather to rainy.", Code::SetWeatherRain},
    };
    for (const Row& r : rows) addItem(r.title, r.desc, -1, r.code, SpawnLocation::NotSet, SpawnRole::NotSet);
}

// First step of a new game. All rows share the code SpawnLocation and differ in loc, which execute
// stores in chosenLocation. Only the first row, with price 0, skips the video.
void UIShop::setupShop_selectSpawn() {
    setTitle("Start Location");
    mode = SHopMode::SelectSpawnLocation;
    clearRows();
    struct Row {
        const char* title;
        const char* desc;
        int32_t price;
        SpawnLocation loc;
    };
    using L = SpawnLocation;
    static const Row rows[] = {
        {"Army Tunnel Outpost", "Spawn at friendly army tunnel outpost (default spawn location).", 0,
         L::ArmyTunnelOutpost},
        {"Church Outpost", "Spawn at Monks Church near graveyard.", -1, L::Church},
        {"Pavlov Tunnel", "Spawn at the exit of Pavlov Tunnel", -1, L::PavlovTunnelEntrance},
        {"Old Farm", "Spawn at the old Farm, near crops.", -1, L::Farmhouse},
        {"Train Station", "Spawn at the trainstation.", -1, L::TrainStation},
        {"Lighthouse", "Spawn at the lighthouse, near ocean.", -1, L::Lighthouse},
    };
    for (const Row& r : rows) addItem(r.title, r.desc, r.price, Code::SpawnLocation, r.loc, SpawnRole::NotSet);
}

// Second step of a new game, reached from execute once a location is stored. It must leave
// chosenLocation alone, since the level load reads it later. Civilian and Bazooker are free; the
// other roles need a video.
void UIShop::setupShop_selectRole() {
    setTitle("Select Role");
    mode = SHopMode::SelectSpawnRole;
    clearRows();
    struct Row {
        const char* title;
        const char* desc;
        int32_t price;
        SpawnRole role;
    };
    using R = SpawnRole;
    static const Row rows[] = {
        {"Civilian", "Spawn with some random basic items.", 0, R::Civilian},
        {"Medic",
         "You were working at the hospital. You start with basic bandages and medkits in inventory. You will be able "
         "to heal yourself fast.",
         -1, R::Medic},
        {"Sniper",
         "You were one of the best military snipers. You start with your rifle and some ammo. You will be able to "
         "defend yourself easy.",
         -1, R::Sniper},
        {"Builder",
         "You were a professional builder at the local construction site. You have some basic tools and materials "
         "along with you. You will be able to start building your base fast.",
         -1, R::Builder},
        {"Hunter",
         "You're a local hunter. You're equipped with crossbow. You have a set of spare bolts and some meat.", -1,
         R::Hunter},
        {"Soldier", "You're a member of special force. You start with your machine gun and some ammo.", -1,
         R::Soldier},
        {"Cook", "You're an excellent cheff. You start with a well stocked supply of food.", -1, R::Cook},
        {"Bazooker (Heavy)", "You're a bazooker. You only have a rocket launcher (Bazooka/RPG) and some rockets.", 0,
         R::Bazooker},
    };
    for (const Row& r : rows) addItem(r.title, r.desc, r.price, Code::SelectRole, SpawnLocation::NotSet, r.role);
}

// Copies the template row under the list and fills the copy. Returns null and adds nothing when
// there is no template.
UIShopItem* UIShop::addItem(const std::string& rowTitle, const std::string& description, int32_t price,
                            UIShopItemCode code, SpawnLocation location, SpawnRole role) {
    UIShopItem* pfb = pfbItem.get();
    if (!pfb) return nullptr;
    SceneObject* copy = copyTemplateRowUnder(pfb->sceneObject(), itemsList.get());
    UIShopItem* row = copy->getComponent<UIShopItem>();
    row->setName(rowTitle);
    row->setDesc(description);
    row->setPrice(price);
    // Only free rows get the house icon; the others keep what the copy brought from the template.
    if (price == 0) row->setIcon(AssetRef_Icon_House::getIconSafe());
    row->loc = location;
    row->role = role;
    row->code = code;
    // Without this link the row's onClicked would find no screen and do nothing.
    row->owner = this;
    items.push_back(row);
    return row;
}

// Takes values only, so the result stays usable after the row is destroyed. The mode is the list
// on show at the time of the call.
static UIShop::Choice choiceOf(const UIShopItem& row, SHopMode mode) {
    return {row.code, row.loc, row.role, mode};
}

// Entry point for a pressed row. The choice is remembered before the price is looked at; a price
// above 0 then leads to no action.
void UIShop::onClickedItem(UIShopItem* row) {
    if (!row) return;
    lastClickedItem = row;
    m_pending = choiceOf(*row, mode);
    if (row->price == 0) {
        // Running a start-location row replaces the whole list, which hides this row and marks it
        // for destruction, so the row should not be used after this call.
        executeItem(row);
    } else if (row->price < 0) {
        UIMessageBox* box = UIMessageBox::Singleton.get();
        if (!box) return;
        // The box may outlive the screen, so its callbacks hold a reference and resolve it when
        // pressed instead of capturing a bare pointer.
        Ref<UIShop> self(this);
        box->showMessageBox(
            false, "Video ad", "Do you want to watch a short video ad to unlock this?",
            [self] {
                if (UIShop* s = self.get()) s->handlerStartAd();
            },
            [self] {
                if (UIShop* s = self.get()) s->handlerDontStartAd();
            },
            "Yes", "No");
    }
}

// The Yes answer: closes the question, then starts the video. The result arrives in adHandler,
// provided the screen still exists by then.
void UIShop::handlerStartAd() {
    UIMessageBox::hideMessageBoxSafe();
    Ref<UIShop> self(this);
    MyAdsLib::showRewardVideo(
        [self](MyAdResult r) {
            if (UIShop* s = self.get()) s->adHandler(r);
        },
        this);
}

void UIShop::handlerDontStartAd() {
    UIMessageBox::hideMessageBoxSafe();
}

// Receives the video's result and acts on m_pending, not on the row, which may be gone. In-game
// goods are given right away; a location or role first shows a "Good job!" box, and its callback
// runs the choice.
void UIShop::adHandler(MyAdResult result) {
    UIMessageBox::hideMessageBoxSafe();
    // A video that was skipped or failed unlocks nothing.
    if (result != MyAdResult::Finished) return;
    // The answer comes late: it counts only for the list it was asked in.
    if (m_pending.mode != mode) return;
    Ref<UIShop> self(this);
    UIMessageBox* box = UIMessageBox::Singleton.get();
    // Example: Lighthouse is picked, its video finishes, the box is confirmed,
    // handlerAfterSelectedLocation runs the choice, and the role list opens.
    if (m_pending.code == Code::SpawnLocation) {
        if (box)
            box->showInfoBox("Good job!", "Spawn location has been set!", [self] {
                if (UIShop* s = self.get()) s->handlerAfterSelectedLocation();
            });
    } else if (m_pending.code == Code::SelectRole) {
        if (box)
            box->showInfoBox("Good job!", "Spawn role has been set!", [self] {
                if (UIShop* s = self.get()) s->handlerToStartLevelLoad();
            });
    } else if (mode == SHopMode::ShopInGame) {
        execute(m_pending);
    }
}

void UIShop::handlerAfterSelectedLocation() {
    UIMessageBox::hideMessageBoxSafe();
    // Checked a second time because the list can change while the box is open; a location
    // confirmed after the role list has appeared is dropped.
    if (m_pending.mode == mode) execute(m_pending);
}

void UIShop::handlerToStartLevelLoad() {
    UIMessageBox::hideMessageBoxSafe();
    // The same check for a role: it starts the level only while the role list is still the current
    // one.
    if (m_pending.mode == mode) execute(m_pending);
}

// The copy made here outlives the row for the whole call, even when execute clears the list.
void UIShop::executeItem(UIShopItem* row) {
    if (row) execute(choiceOf(*row, mode));
}

// Carries out a choice whose price is already settled; it checks neither price nor mode, so
// callers must do that first.
void UIShop::execute(const Choice& c) {
    using I = ItemType;
    // The player may be missing, as when a new game is being set up. The two helpers then do
    // nothing, while the cases that do not use them still work.
    TestVMAnim* p = TestVMAnim::Singleton.get();
    auto give = [p](I t, int32_t n) {
        if (p) p->giveWeapon(t, n);
    };
    // Takes the weapon, not an ammo type: the MP40 case passes WP_MP40 with 420 rounds.
    auto ammo = [p](I t, int32_t n) {
        if (p) p->giveAmmoFor(t, n);
    };
    switch (c.code) {
        case Code::SpawnLocation:
            // Has to be kept on the screen, because the role rows built next carry NotSet as their
            // location.
            chosenLocation = c.loc;
            setupShop_selectRole();
            break;
        case Code::SelectRole: {
            SaveLoad::setGameName(UILevelSelect::wantedNewGameName);
            // Combines both steps: the location comes from chosenLocation and the role from this
            // choice, whose own loc is NotSet.
            if (CanvasLoadingScreen* screen = CanvasLoadingScreen::Singleton())
                screen->loadMap(UILevelSelect::lastSelectedLevel, chosenLocation, c.role);
            break;
        }
        case Code::GetIceAxe: give(I::WP_Ice_Axe, 1); break;
        case Code::GetAWPAndAmmo:
            give(I::WP_AWP_Sniper, 1);
            ammo(I::WP_AWP_Sniper, 250);
            break;
        case Code::GetSTG44AndAmmo:
            give(I::WP_STG44, 1);
            ammo(I::WP_STG44, 420);
            break;
        case Code::GetMP40AndAmmo:
            give(I::WP_MP40, 1);
            ammo(I::WP_MP40, 420);
            break;
        case Code::GetFragGrenades: give(I::Grenade_Pineapple, 15); break;
        case Code::GetWoodPack: give(I::Wood, 250); break;
        case Code::GetMetalPack:
            // The amounts match the row's description, 250 metal and 50 pipes; change both
            // together.
            give(I::MetalSheet, 250);
            give(I::MetalPipe, 50);
            break;
        case Code::GetHammer:
            give(I::WP_Hammer, 1);
            give(I::Wood, 35);
            give(I::MetalPipe, 5);
            give(I::MetalSheet, 5);
            break;
        case Code::GetMedicalSet:
            give(I::Medical_Medkit, 5);
            give(I::Medical_Bandage, 5);
            break;
        case Code::GetMotorTraps: give(I::MotorTrap, 3); break;
        case Code::GetShotgun:
            give(I::WP_DoubleShotgun, 1);
            ammo(I::WP_DoubleShotgun, 120);
            break;
        case Code::GetFood:
            // Ten of each of the five foods, 50 pieces in all.
            for (I f : {I::Food_Sausage, I::Food_Corn, I::Food_CanBeefStew, I::Food_CampingBeans, I::Food_Bread})
                give(f, 10);
            break;
        case Code::GetBazooka:
            give(I::WP_Bazooka, 1);
            // Rockets are handed over as an item of their own, not through the ammo helper used
            // for the guns.
            give(I::Ammo_Rocket, 50);
            break;
        case Code::Dev_RemoveAllAndDisableAIs: DebugTools::removeAndDisableAllAIs(); break;
        case Code::Dev_SpawnZombie: DevTools::spawnZombieInFrontOfCamera(); break;
        case Code::SetHourMidday:
            // The time is given as an hour of the day: 12 is noon here, and 0 below is midnight.
            if (TimeOfDayManager* t = TimeOfDayManager::Singleton.get()) t->setTime(12);
            break;
        case Code::SetHourMidnight:
            if (TimeOfDayManager* t = TimeOfDayManager::Singleton.get()) t->setTime(0);
            break;
        case Code::SetWeatherSunny:
            if (FogManager* f = FogManager::Singleton.get()) f->fForceSunny();
            break;
        case Code::SetWeatherRain:
            if (FogManager* f = FogManager::Singleton.get()) f->fForceRaining();
            break;
        // Codes without a case do nothing; none of the three lists offers such a row.
        default: break;
    }
}

// Hides the shop, then returns to the screen that fits the list being closed. Closing leaves mode
// unchanged, so the switch can still read it after hideShop.
void UIShop::onClickedCloseButton() {
    hideShop();
    switch (mode) {
        case SHopMode::SelectSpawnRole: break;  // the level select beneath is in front again
        // Hands the wanted game name back, so the level select opens again with the name already
        // chosen.
        case SHopMode::SelectSpawnLocation: UILevelSelect::showLevelSelect(UILevelSelect::wantedNewGameName); break;
        case SHopMode::ShopInGame: UIMainMenu::showMainMenu(); break;
        default: break;
    }
}
