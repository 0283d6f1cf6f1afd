// One list screen with three lists: the in-game shop, and the start-location and start-role lists
// of a new game. A row is free or unlocked by watching a rewarded video; nothing costs money.
// On its own canvas in the scene "Module_Shop".
#pragma once

#include <string>
#include <vector>

#include "ai/SpawnLocation.h"
#include "characters/SpawnRole.h"
#include "foundation/MyAdsLib.h"
#include "host/core/World.h"
#include "host/ui/Graphic.h"

#define SHOP_MODE_LIST(X) X(None, 0) X(ShopInGame, 1) X(SelectSpawnLocation, 2) X(SelectSpawnRole, 3)
HOST_ENUM(SHopMode, int32_t, SHOP_MODE_LIST)

#define UI_SHOP_ITEM_CODE_LIST(X)                                                                             \
    X(None, 0) X(Dev_SpawnZombie, 1) X(Dev_RemoveDestroyables, 2) X(Dev_RemoveAllAndDisableAIs, 3)            \
        X(SpawnLocation, 4) X(SelectRole, 5) X(GetIceAxe, 6) X(GetAWPAndAmmo, 7) X(GetSTG44AndAmmo, 8)        \
            X(GetMP40AndAmmo, 9) X(GetFragGrenades, 10) X(GetWoodPack, 11) X(GetMetalPack, 12)                \
                X(GetHammer, 13) X(GetMedicalSet, 14) X(GetMotorTraps, 15) X(GetShotgun, 16)                  \
                    X(DebugGetBuildingMaterials, 17) X(SetHourMidday, 18) X(SetHourMidnight, 19)              \
                        X(Dev_GetSkyInfo, 20) X(SetWeatherSunny, 21) X(SetWeatherRain, 22) X(GetFood, 23)     \
                            X(GetBazooka, 24) X(Dev_RemoveBundles, 25)
HOST_ENUM(UIShopItemCode, int32_t, UI_SHOP_ITEM_CODE_LIST)

class UIShop;

// One row: title, description, price label and icon, and what it does.
class UIShopItem : public host::Component {
    HOST_COMPONENT(UIShopItem, host::Component)
public:
    host::Ref<host::Text> title;      // weak
    host::Ref<host::Text> desc;       // weak
    host::Ref<host::Text> priceText;  // weak
    host::Ref<host::Image> imgIcon;   // weak
    int32_t price = 0;                // 0 free, below 0 a rewarded video
    UIShopItemCode code = UIShopItemCode::None;
    SpawnLocation loc = SpawnLocation::NotSet;
    SpawnRole role = SpawnRole::NotSet;
    host::Ref<UIShop> owner;  // weak

    void setPrice(int32_t p);  // "[FREE]" for 0, "WATCH VIDEO AD TO GET" below 0
    void setName(const std::string& s);
    void setDesc(const std::string& s);
    void setIcon(host::Sprite* s);
    void onClicked();  // the owner's onClickedItem with this row
    static void describe(host::TypeBuilder<UIShopItem>& t);
};

class UIShop : public host::Component {
    HOST_COMPONENT(UIShop, host::Component)
public:
    // What a row does, copied out of it: a video's answer can come after the row is gone.
    struct Choice {
        UIShopItemCode code = UIShopItemCode::None;
        SpawnLocation loc = SpawnLocation::NotSet;
        SpawnRole role = SpawnRole::NotSet;
        SHopMode mode = SHopMode::None;  // the list the row was in
    };

    static inline host::Ref<UIShop> Singleton;

    host::Ref<host::Text> title;             // weak
    SHopMode mode = SHopMode::None;
    host::Ref<host::SceneObject> itemsList;  // weak: where rows are placed
    host::Ref<UIShopItem> pfbItem;           // weak: the hidden template row
    std::vector<host::Ref<UIShopItem>> items;
    host::Ref<UIShopItem> lastClickedItem;  // weak: the row being unlocked
    SpawnLocation chosenLocation = SpawnLocation::NotSet;

    static void showShop();                 // the in-game list; nothing without the shop
    static void showSelectSpawnLocation();  // the start-location list; nothing without the shop
    static void hideShop();
    static bool isShopVisible();

    void setupShop_inGame();
    void setupShop_selectSpawn();
    void setupShop_selectRole();
    UIShopItem* addItem(const std::string& title, const std::string& description, int32_t price, UIShopItemCode code,
                        SpawnLocation location, SpawnRole role);
    void onClickedItem(UIShopItem* row);
    void executeItem(UIShopItem* row);
    void execute(const Choice& c);
    void handlerStartAd();
    void handlerDontStartAd();
    void adHandler(MyAdResult result);
    void handlerAfterSelectedLocation();
    void handlerToStartLevelLoad();
    void onClickedCloseButton();

    void awake() override;  // publishes and hides itself
    void onDestroy() override;
    static void describe(host::TypeBuilder<UIShop>& t);

private:
    void clearRows();
    void setTitle(const std::string& s);
    Choice m_pending;  // the row a video is shown for, or being executed after the "Good job!" box
};
