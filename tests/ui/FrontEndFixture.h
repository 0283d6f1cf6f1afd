// The front-end screens over a scratch data folder: the level select, the shop, the menu and the
// boxes loaded from their module scenes, with helpers that read their rows.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "foundation/MyAdsLib.h"
#include "host/content/AdsSdk.h"
#include "host/core/BinaryRecord.h"
#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIShop.h"

struct FrontEndFixture : ScreenFixture {
    std::filesystem::path data;

    FrontEndFixture() {
        static std::atomic<int> n{0};
        data = std::filesystem::temp_directory_path() /
               ("ashgrove_frontend_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(data);
        host::Paths::setDataFolder(data.string());
        host::AdsSdk::reset();
        host::AdsBehaviour b;
        b.videoSeconds = 0;
        host::AdsSdk::setBehaviour(b);
        UILevelSelect::wantedNewGameName.clear();
        UILevelSelect::lastSelectedLevel.clear();
    }
    ~FrontEndFixture() override {
        host::AdsSdk::reset();
        host::Paths::setDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    // A save file with just its header: version, map name and the saved date.
    void writeSaveHeader(const std::string& file, const std::string& map, int64_t binaryDate) {
        host::BinaryWriter w;
        w.writeInt32(1);
        w.writeString(map);
        w.writeInt64(binaryDate);
        ASSERT_TRUE(host::Files::writeBytes((data / file).string(), w.bytes()));
    }
    void writeFile(const std::string& file, const std::string& text = "x") {
        ASSERT_TRUE(host::Files::writeBytes((data / file).string(), std::vector<uint8_t>(text.begin(), text.end())));
    }

    static std::vector<std::string> levelRows() {  // "title | description | button"
        std::vector<std::string> out;
        if (UILevelSelect* s = UILevelSelect::Singleton.get())
            for (auto& r : s->items)
                if (UILevelItem* row = r.get(); row && row->sceneObject().activeSelf())
                    out.push_back(row->title->text() + " | " + row->desc->text() + " | " + row->buttonLabel->text());
        return out;
    }
    static std::vector<std::string> shopRows() {  // "title | price label"
        std::vector<std::string> out;
        if (UIShop* s = UIShop::Singleton.get())
            for (auto& r : s->items)
                if (UIShopItem* row = r.get(); row && row->sceneObject().activeSelf())
                    out.push_back(row->title->text() + " | " + row->priceText->text());
        return out;
    }
    static UIShopItem* shopRow(const std::string& title) {
        if (UIShop* s = UIShop::Singleton.get())
            for (auto& r : s->items)
                if (UIShopItem* row = r.get(); row && row->sceneObject().activeSelf() && row->title->text() == title)
                    return row;
        return nullptr;
    }
    static UIMessageBox* box() { return UIMessageBox::Singleton.get(); }
    static std::string boxShown() {  // "title / text", "" while hidden
        UIMessageBox* b = box();
        return b && UIMessageBox::isMessageBoxVisibleSafe() ? b->txtLabel->text() + " / " + b->txtBody->text() : "";
    }
    void bootAds() {  // the wrapper made and the SDK initialised, a rewarded video loaded
        MyAdsLib::ensureExistsAds();
        world.step();
        settleAds();
    }
    // Rewarded-video events delivered and their queued parts run.
    void settleAds() {
        host::AdsSdk::waitIdle();
        world.step();
        host::AdsSdk::waitIdle();
        world.step();
    }
};
