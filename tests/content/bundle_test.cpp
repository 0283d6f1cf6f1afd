/*
 * Builds small bundles in memory and checks what ContentBundle makes of them. sampleBundle
 * supplies the packed bytes; the tests load them, ask for assets by name and type, load scenes
 * through a World and unload the bundle again. An open bundle makes its scenes known to the World,
 * and unloading with true takes the scenes and the template object away. Refused input gives a
 * null bundle and a logged error.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "host/content/ContentBundle.h"
#include "host/content/Zip.h"
#include "host/core/Log.h"

using namespace host;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> sampleBundle() {
    // The byte order mark stands in a literal of its own because a hex escape runs on through hex
    // digits: the f of function would be read as part of it.
    auto b = buildBundle({
        {"scenes/Forest.json", bytesOf(R"({"objects":[{"name":"ForestRoot"}]})")},
        {"scenes/Forest_Caves.json", bytesOf(R"({"objects":[{"name":"Cave"}]})")},
        {"text/boot.txt", bytesOf("\xEF\xBB\xBF"
                                  "function main() {}")},
        {"text/offsets.txt", bytesOf("\"AK\" 0 0 0 0 0 0")},
        {"templates/Zombie.json", bytesOf(R"({"name":"Zombie","children":[{"name":"Head"}]})")},
        {"notes/ignored.md", bytesOf("not packed")},
    });
    EXPECT_TRUE(b);
    return b ? *b : std::vector<uint8_t>{};
}

}  // namespace

TEST(ContentBundle, ListsAndLoadsAssetsByNameAndType) {
    World world;
    auto bundle = ContentBundle::loadFromMemory(sampleBundle(), "andr_forest");
    ASSERT_TRUE(bundle);
    // Asset names are file names without folder or extension. Scenes are listed apart, by full
    // path, and the notes entry is not listed at all.
    EXPECT_EQ(bundle->assetNames(), (std::vector<std::string>{"boot", "offsets", "Zombie"}));
    EXPECT_EQ(bundle->scenePaths(),
              (std::vector<std::string>{"scenes/Forest.json", "scenes/Forest_Caves.json"}));

    auto boot = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("boot"));
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->name(), "boot");
    EXPECT_EQ(boot->text(), "function main() {}");
    EXPECT_EQ(bundle->loadAsset("boot"), boot);  // shared, loaded once
    // A matching name is not enough: boot is text, so asking for a template gives null.
    EXPECT_EQ(bundle->loadAsset("boot", AssetType::Template), nullptr);
    EXPECT_EQ(bundle->loadAsset("nothing"), nullptr);
    auto texts = bundle->loadAllTextAssets();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0]->identity(), texts[1]->identity());

    auto zombie = std::dynamic_pointer_cast<TemplateAsset>(bundle->loadAsset("Zombie", AssetType::Template));
    ASSERT_TRUE(zombie);
    ASSERT_NE(zombie->root(), nullptr);
    EXPECT_FALSE(zombie->root()->activeSelf());
    EXPECT_TRUE(zombie->root()->isKeptAcrossLoads());
    EXPECT_EQ(zombie->root()->transform().childCount(), 1);
}

TEST(ContentBundle, ScenesLoadByNameWhileOpenAndUnloadTakesTemplatesAlong) {
    World world;
    auto bundle = ContentBundle::loadFromMemory(sampleBundle(), "andr_forest");
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(world.sceneExists("Forest"));
    world.loadScene("Forest");
    world.step();
    EXPECT_NE(world.find("ForestRoot"), nullptr);
    EXPECT_EQ(world.activeScene()->name(), "Forest");

    auto zombie = std::dynamic_pointer_cast<TemplateAsset>(bundle->loadAsset("Zombie"));
    ASSERT_TRUE(zombie && zombie->root());
    // Ref turns false once the object is destroyed, so it can show the object going while zombie
    // still holds the asset.
    Ref<SceneObject> root(zombie->root());
    world.loadScene("Forest_Caves");
    world.step();
    EXPECT_TRUE(root);  // templates survive scene loads

    bundle->unload(true);
    EXPECT_FALSE(bundle->isLoaded());
    EXPECT_FALSE(root);
    EXPECT_FALSE(world.sceneExists("Forest"));
    EXPECT_EQ(bundle->loadAsset("boot"), nullptr);
}

TEST(ContentBundle, BrokenBundlesAreRefusedWithAnError) {
    World world;
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"no zip", bytesOf("garbage")});
    cases.push_back({"no manifest", *buildZip({{"a.txt", bytesOf("a")}})});
    cases.push_back({"bad manifest", *buildZip({{"manifest.json", bytesOf("{not json")}})});
    // The manifest parses but names a scene entry that the zip does not hold.
    cases.push_back({"missing entry",
                     *buildZip({{"manifest.json", bytesOf(R"({"version":1,"scenes":["scenes/X.json"]})")}})});
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture per case keeps an earlier error from satisfying this one.
        LogCapture log;
        EXPECT_EQ(ContentBundle::loadFromMemory(c.bytes, c.label), nullptr);
        EXPECT_GE(log.count(LogLevel::Error), 1u);
    }
}

TEST(ContentBundle, PackagesHoldOneEntryNamedByTheBundle) {
    auto bundle = sampleBundle();
    auto package = buildPackage("forest", bundle);
    ASSERT_TRUE(package);
    auto zip = ZipArchive::openMemory(*package);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->entryNames(), (std::vector<std::string>{"forest"}));
    EXPECT_EQ(zip->read("forest", bundle.size()), bundle);
    // The bundle name becomes a zip entry name, so a climbing name is refused when the package is
    // built.
    EXPECT_FALSE(buildPackage("../forest", bundle));
}
