/*
 * Checks how the content manager turns addresses into local names, reads script archives and looks
 * up or deletes downloaded packages. The name tests call static functions alone; the others put
 * files into the data folder, serve a world list that describes them and boot to the menu, since
 * the manager answers from that list. Files must be in place and the list served before the boot.
 */
#include "StartupFixture.h"
#include "foundation/BundleCoding.h"
#include "host/content/Zip.h"

using namespace startuptest;
using host::LogLevel;

TEST(ContentManagerNames, PlatformPathAndLocalNames) {
    host::LogCapture log;
    // A missing and an empty path both give an empty result and differ only in the warning they
    // log. A path ending in a slash has no file name to prefix and comes back unchanged.
    struct Fix {
        std::optional<std::string> in;
        std::string out;
    } fixes[] = {
        {"forest.zip", "andr_forest.zip"},
        {"andr_forest.zip", "andr_forest.zip"},
        {"https://h/forest/forest.zip", "https://h/forest/andr_forest.zip"},  // only the last component
        {"https://h/dir/", "https://h/dir/"},
        {std::string(""), ""},
        {std::nullopt, ""},
    };
    for (auto& f : fixes)
        EXPECT_EQ(BundlesManager::fixPlatformPath(f.in).value_or("?"), f.out) << f.in.value_or("none");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "fixPlatformPath: NULL path given!"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "fixPlatformPath: empty path given!"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "fixPlatformPath: no file name in https://h/dir/"));

    // A zip loses its folder and extension and gains the platform prefix once; a class file keeps
    // its path below the host, so scripts stay in their own folder.
    struct Name {
        const char* address;
        const char* local;
    } names[] = {
        {"https://h/forest.zip", "andr_forest"},
        {"https://h/dir/andr_forest.zip", "andr_forest"},
        {"forest.zip", "andr_forest"},
        {"https://h/scripts/main.class", "scripts/main.class"},
        {"/scripts/main.class", "scripts/main.class"},
    };
    for (auto& n : names) EXPECT_EQ(BundlesManager::sanitizeBundleName(n.address), n.local) << n.address;
    EXPECT_EQ(BundlesManager::getIndependentPath("andr_forest"), "forest");
    EXPECT_TRUE(BundlesManager::isClassFileName("a/b.class"));
    EXPECT_FALSE(BundlesManager::isClassFileName("a/b.classic"));
    std::vector<uint8_t> bytes{1, 2, 3, 250};
    auto scrambled = bytes;
    // The coding is its own inverse: a second pass restores the bytes. The archive test below uses
    // the same call to encode.
    BundleCoding::Descrypt(scrambled);
    EXPECT_NE(scrambled, bytes);
    BundleCoding::Descrypt(scrambled);
    EXPECT_EQ(scrambled, bytes);
}

TEST_F(StartupTest, ScriptArchivesAreReadOnlyWhenTheyMatchTheList) {
    // The last character is two bytes outside ASCII, and each is read back as one question mark.
    auto zip = host::buildZip({{"boot.txt", bytesOf("void main(){\n}\n\xC3\xA9")}});
    ASSERT_TRUE(zip);
    std::vector<uint8_t> archive = *zip;
    BundleCoding::Descrypt(archive);
    ASSERT_TRUE(host::Files::createFolders(host::Files::join(data, "Bundles/scripts")));
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("scripts/main.class"), archive));
    // The checksum covers the encoded bytes, as they lie on disk, not the plain zip.
    serveText("ashgrove.xml", "<l><map><sceneName>F</sceneName></map><package><class>" +
                                  url("scripts/main.class") + "</class><class_checksum>" +
                                  host::md5OfBytes(archive) + "</class_checksum></package></l>");
    ASSERT_TRUE(bootToMenu());
    BundlesManager* m = BundlesManager::Singleton();
    EXPECT_EQ(m->readAllText("scripts/main.class/boot.txt"), "void main(){\n}\n??");
    log.clear();
    // A path that names no class archive gives empty text without logging; a missing entry in a
    // known archive, further down, is an error.
    EXPECT_EQ(m->readAllText("no archive here.txt"), "");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(m->readAllText("scripts/main.class/none.txt"), "");
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "from bundle scripts/main.class"));

    // A changed archive no longer matches its listed checksum: its scripts are not read.
    archive.back() ^= 1;
    // One flipped bit is enough to change the checksum. The file is replaced after a successful
    // read, so the check has to happen again on each read for this to be noticed.
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("scripts/main.class"), archive));
    log.clear();
    EXPECT_EQ(m->readAllText("scripts/main.class/boot.txt"), "");
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "does not match the world list"));
    EXPECT_EQ(m->readAllText("other/x.class/boot.txt"), "");
}

TEST_F(StartupTest, DeletingAndLookingUpDownloadedFiles) {
    auto pkg = makePackage("forest", {{"scenes/Forest.json", bytesOf(R"({"objects":[]})")}});
    ASSERT_TRUE(host::Files::createFolders(host::Files::join(data, "Bundles")));
    // The files lie under the prefixed names although the list gives plain ones; the manager has
    // to map one to the other to find them.
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("andr_forest.zip"), pkg));
    ASSERT_TRUE(host::Files::writeBytes(bundlesFile("andr_forest_l.zip"), pkg));
    serveText("ashgrove.xml", "<l><map><sceneName>Forest</sceneName><package_map>" + url("forest.zip") +
                                  "</package_map><package_lighting>" + url("forest_l.zip") +
                                  "</package_lighting><teamCountA>3</teamCountA></map></l>");
    ASSERT_TRUE(bootToMenu());
    BundlesManager* m = BundlesManager::Singleton();
    // The name is accepted with the "Map_" prefix here and without it at the end.
    EXPECT_TRUE(m->hasMapBought("Map_Forest"));
    // Map and lighting packages belong to one list entry and count as one map.
    EXPECT_EQ(m->countBoughtMaps(), 1);
    EXPECT_TRUE(m->requiresUpdate("Forest"));  // present, no checksum listed: counts as changed
    // Starting at -5 shows that both values are written: the count missing from the list becomes 0
    // and is not left alone.
    int32_t a = -5, b = -5;
    m->tryToGetMaxEnemiesCount("Forest", a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(m->registerBundle_Velder(url("forest.zip")));
    // Registering the same address again returns the bundle already loaded, which is also found by
    // its plain name.
    EXPECT_EQ(m->registerBundle_Velder(url("forest.zip")), m->findLoadedBundle("forest.zip"));
    m->deleteBundle("");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "deleteBundle: empty name given"));
    m->deleteBundle("../../escape.zip");  // refused, nothing outside Bundles is touched
    // The map's bundle is still registered at this point; removal has to delete its file all the
    // same, after which the map no longer counts as present.
    m->removeAllMaps();
    EXPECT_FALSE(host::Files::exists(bundlesFile("andr_forest.zip")));
    EXPECT_FALSE(m->hasMapBought("Forest"));
}
