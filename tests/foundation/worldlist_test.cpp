/*
 * Feeds short XML documents through host::XmlReader into readWorldList and checks the maps, packs
 * and base map that come out. Text goes in through parse, which pairs the success flag with the
 * parsed contents; mapStays builds on it for documents holding a single map. The tests share no
 * state, so each can be read alone. Together they fix which entries are filtered out, how flags
 * and numbers are read, and which input ends the whole parse instead of dropping one entry.
 */
#include <gtest/gtest.h>

#include "foundation/PackageBase.h"
#include "host/content/XmlReader.h"
#include "host/core/App.h"
#include "host/core/Log.h"

namespace {

// Outcome of one parse. ok is false both when no reader could be created and when readWorldList
// reports failure, so tests assert it before they look into c.
struct Parsed {
    bool ok = false;
    WorldListContents c;
};

Parsed parse(const std::string& xml) {
    Parsed p;
    auto r = host::XmlReader::create(xml);
    if (r) p.ok = readWorldList(*r, p.c);
    return p;
}

// One map entry with the given extra elements; answers whether it stays listed.
bool mapStays(const std::string& inner) {
    // The scene name is needed because a map without one fails the whole parse. The check on ok
    // then tells a map that was filtered out from a document that could not be read, since both
    // would return false here.
    Parsed p = parse("<l><map><sceneName>M</sceneName>" + inner + "</map></l>");
    EXPECT_TRUE(p.ok) << inner;
    return p.ok && p.c.maps.size() == 1;
}

}  // namespace

TEST(WorldList, FiltersAndFlagsByTheirFirstCharacter) {
    // Only the first character of enabled counts: "0no" drops the map just as "0" does, while
    // "false" starts with another character and keeps it. The version rows fit a running version
    // of 1: skipping "2,1" hits it, skipping "2, 3" does not, and a minimum of 2 is too high. A
    // requireVersion of 2 followed by 1 keeps the map, so an earlier value that does not match is
    // not final.
    struct Case {
        const char* inner;
        bool stays;
    } cases[] = {
        {"", true},
        {"<enabled>0</enabled>", false},
        {"<enabled>0no</enabled>", false},
        {"<enabled>false</enabled>", true},
        {"<skipInVersion>2,1</skipInVersion>", false},
        {"<skipInVersion>2, 3</skipInVersion>", true},
        {"<minVersionRequired>1</minVersionRequired>", true},
        {"<minVersionRequired>2</minVersionRequired>", false},
        {"<requireVersion>2</requireVersion>", false},
        {"<requireVersion>2</requireVersion><requireVersion>1</requireVersion>", true},
        {"<debugOnly>1</debugOnly>", false},
        {"<releaseOnly>1</releaseOnly>", true},
        {"<requiredBundleIdentifier>zz.nothing</requiredBundleIdentifier>", false},
    };
    // Printing the inner XML names the failing row, and the loop still goes on to the remaining
    // ones.
    for (const Case& c : cases) EXPECT_EQ(mapStays(c.inner), c.stays) << c.inner;
}

TEST(WorldList, FlagTestsOfTheDescriptors) {
    Parsed p = parse(
        "<l><map><sceneName>A</sceneName><bForFree>1</bForFree><teamCountA> 7 "
        "</teamCountA><teamCountB>x</teamCountB>"
        "<randomItemsMax>oops</randomItemsMax></map>"
        "<map><sceneName>B</sceneName><bForFree>true</bForFree><displayName>Bee</displayName></map>"
        "<package><bAutoDownloadOnStart>yes</bAutoDownloadOnStart><bAutoRunOnStart>0</bAutoRunOnStart>"
        "<package_single>https://h/dir/forest.zip</package_single></package>"
        "<package><bAutoDownloadOnStart>true</bAutoDownloadOnStart><class>https://h/s/main.class</class></"
        "package></l>");
    ASSERT_TRUE(p.ok);
    // The sizes are asserted, not just expected, because the checks below index into both lists.
    ASSERT_EQ(p.c.maps.size(), 2u);
    ASSERT_EQ(p.c.packs.size(), 2u);
    // isForFree wants a leading 1, so the "true" of the second map does not count as set.
    EXPECT_TRUE(p.c.maps[0]->isForFree());
    EXPECT_FALSE(p.c.maps[1]->isForFree());
    // Blanks around a number are ignored, so " 7 " reads as 7, and text that is no number reads as
    // 0 without failing the parse.
    EXPECT_EQ(p.c.maps[0]->getMaxEnemiesTeamA(), 7);
    EXPECT_EQ(p.c.maps[0]->getMaxEnemiesTeamB(), 0);
    EXPECT_EQ(p.c.maps[0]->randomItemsMax, 0);
    // An absent element keeps -1, which sets it apart from the 0 of an unreadable one such as
    // "oops" above.
    EXPECT_EQ(p.c.maps[0]->randomItemsMin, -1);
    EXPECT_EQ(p.c.maps[0]->getDisplayNameOrSceneName(), "A");
    EXPECT_EQ(p.c.maps[1]->getDisplayNameOrSceneName(), "Bee");
    // The scene name is accepted behind the prefixes Map_ and Additive_, and letter case matters.
    EXPECT_TRUE(p.c.maps[0]->isMap("Map_A"));
    EXPECT_TRUE(p.c.maps[0]->isMap("Additive_A"));
    EXPECT_FALSE(p.c.maps[0]->isMap("a"));
    // These flags are looser than isForFree: "yes" counts as set, a leading 0 as unset, and an
    // element that is absent as unset too.
    EXPECT_TRUE(p.c.packs[0]->hasAutoDownloadOnStart());
    EXPECT_FALSE(p.c.packs[0]->hasAutoRunOnStart());
    EXPECT_FALSE(p.c.packs[0]->hasAutoUpdateOnStart());
    EXPECT_EQ(p.c.packs[0]->package, "https://h/dir/andr_forest.zip");  // the platform name fix
    EXPECT_EQ(p.c.packs[0]->getNameOrAlias(), "https://h/dir/andr_forest.zip");
    // With neither alias nor package, the class address serves as the name. Its file name gets no
    // platform prefix, unlike the zip above.
    EXPECT_EQ(p.c.packs[1]->getNameOrAlias(), "https://h/s/main.class");
}

TEST(WorldList, BaseMapDuplicatesAndRepeatedKeys) {
    Parsed p = parse(
        "<l><map><sceneName>BaseMap</sceneName><version>1</version></map>"
        "<map><sceneName>F</sceneName><displayName>one</displayName><displayName>two</displayName>"
        "<allowCharacter>a</allowCharacter><allowCharacter>b</allowCharacter></map>"
        "<map><sceneName>F</sceneName></map><map><sceneName>BaseMap</sceneName><version>2</version></map></"
        "l>");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.c.maps.size(), 2u);  // both "F" entries, never BaseMap
    // The base map is kept apart from the maps list and may be unset, so it is asserted before it
    // is dereferenced.
    ASSERT_TRUE(p.c.baseMap);
    EXPECT_EQ(p.c.baseMap->version, "2");        // a later BaseMap replaces an earlier one
    EXPECT_EQ(p.c.maps[0]->displayName, "two");  // the last occurrence wins
    // allowCharacter collects its occurrences in document order, where displayName keeps just one
    // value.
    EXPECT_EQ(p.c.maps[0]->allowedCharacters, (std::vector<std::string>{"a", "b"}));
}

TEST(WorldList, AnEmptyValueReadsEmptyAndTheNextElementReadsNormally) {
    // Read literally, the empty alias would take the script path's text and leave scriptPath unset.
    Parsed p = parse(
        "<l><package><alias></alias><scriptPath>boot::main</scriptPath></package>"
        "<package><alias/><scriptPath>x::y</scriptPath></package></l>");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.c.packs.size(), 2u);
    // The first package writes the empty alias as an open and close pair, the second as a
    // self-closing element; both must give the same result.
    for (auto& pk : p.c.packs) {
        EXPECT_EQ(pk->alias, "");
        ASSERT_TRUE(pk->scriptPath);
    }
    EXPECT_EQ(*p.c.packs[0]->scriptPath, "boot::main");
    // An empty alias matches nothing, not even an empty search string, although the field itself
    // equals "".
    EXPECT_FALSE(p.c.packs[0]->hasAlias(""));
}

TEST(WorldList, ErrorsEndTheWholeParse) {
    EXPECT_FALSE(parse("<l><map><displayName>no scene</displayName></map></l>").ok);
    // A version limit that is no number is an error, whereas a bad team count or item count merely
    // reads as 0.
    EXPECT_FALSE(
        parse("<l><map><sceneName>M</sceneName><minVersionRequired>abc</minVersionRequired></map></l>").ok);
    EXPECT_FALSE(parse("<l><map><sceneName>M</sceneName></l>").ok);
    Parsed dropped =
        parse("<l><map><sceneName>A</sceneName><x><map><sceneName>B</sceneName></map></x></map></l>");
    ASSERT_TRUE(dropped.ok);  // an entry still open when another opens is dropped
    ASSERT_EQ(dropped.c.maps.size(), 1u);
    EXPECT_EQ(dropped.c.maps[0]->sceneName, "B");
}

TEST(WorldList, EveryKeyReachesItsFieldAndOnlyItsOwnKind) {
    // One map and one package carry nearly every key, mostly with distinct values so that a mix-up
    // between two fields shows. The package_single inside the map and the sceneName inside the
    // package belong to the other kind of entry and must not make the parse fail.
    Parsed p = parse(
        "<l><map><sceneName>S</sceneName><displayName>D</displayName><description>d</description>"
        "<isForFree>1</isForFree><bDisableGameNamingAndSaving>1</bDisableGameNamingAndSaving>"
        "<runScriptOnSceneStart>r1</runScriptOnSceneStart><runScriptOnSceneStart>r2</runScriptOnSceneStart>"
        "<image>i</image><version>v</version><package_map>https://h/m.zip</package_map>"
        "<package_lighting>https://h/l.zip</package_lighting><package_map_checksum>mm</package_map_checksum>"
        "<package_lighting_checksum>lm</package_lighting_checksum><randomItemsMax> 9 </randomItemsMax>"
        "<randomItemsMin>99999999999</randomItemsMin><defaultGameMode>g</defaultGameMode>"
        "<alwaysGiveWeaponOnStart>w</alwaysGiveWeaponOnStart><teamCountA>1</teamCountA>"
        "<teamCountB>2</teamCountB><bDisableForRandomGame>1</bDisableForRandomGame>"
        "<allowCharacter>c</allowCharacter><alias>A</alias><debug>0</debug><releaseOnly>0</releaseOnly>"
        "<requiredBundleIdentifier></requiredBundleIdentifier><bAutoUpdateOnStart>1</bAutoUpdateOnStart>"
        "<class>https://h/s.class</class><class_checksum>cm</class_checksum>"
        "<requirePackage>p1</requirePackage><package_single>https://h/x.zip</package_single></map>"
        "<package><package_single>https://h/x.zip</package_single><package_single_checksum>xm"
        "</package_single_checksum><scriptPath>f::g</scriptPath><registerVehicle>v</registerVehicle>"
        "<registerWeapon>w</registerWeapon><registerPickup>p</registerPickup><sceneName>no</sceneName>"
        "<requireDebugMode>0</requireDebugMode><requireReleaseMode>1</requireReleaseMode></package></l>");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.c.maps.size(), 1u);
    ASSERT_EQ(p.c.packs.size(), 1u);
    const MapWrapper& m = *p.c.maps[0];
    EXPECT_EQ(m.displayName, "D");
    EXPECT_EQ(m.description, "d");
    EXPECT_TRUE(m.isForFree());
    EXPECT_TRUE(m.isDisabledGameNamingAndSaving());
    EXPECT_EQ(m.runScriptOnSceneStart, (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(m.image, "i");
    EXPECT_EQ(m.version, "v");
    // The prefix goes in front of the file name, after the last slash: m.zip becomes andr_m.zip
    // and the directory part stays as it was.
    EXPECT_EQ(m.package_map, "https://h/andr_m.zip");
    EXPECT_EQ(m.package_lighting, "https://h/andr_l.zip");
    EXPECT_EQ(m.package_map_md5, "mm");
    EXPECT_EQ(m.package_lighting_md5, "lm");
    EXPECT_EQ(m.randomItemsMax, 9);
    EXPECT_EQ(m.randomItemsMin, 0);  // out of the int32 range: not a number
    EXPECT_EQ(m.defaultGameMode, "g");
    EXPECT_EQ(m.alwaysGiveWeaponOnStart, "w");
    EXPECT_EQ(m.getMaxEnemiesTeamA(), 1);
    EXPECT_EQ(m.getMaxEnemiesTeamB(), 2);
    EXPECT_TRUE(m.isDisableForRandomGame());
    EXPECT_EQ(m.allowedCharacters, (std::vector<std::string>{"c"}));
    EXPECT_EQ(m.alias, "A");
    // Several element names can feed one field: debug fills it here, requireDebugMode does so in
    // the package below. A value of 0 is stored but does not filter the entry out.
    EXPECT_EQ(m.requireDebugMode, "0");
    EXPECT_EQ(m.requireReleaseMode, "0");
    // An empty bundle identifier sets no condition, so the map stays listed, unlike the one asking
    // for zz.nothing in the first test.
    EXPECT_EQ(m.requiredBundleIdentifier, "");
    EXPECT_TRUE(m.hasAutoUpdateOnStart());
    EXPECT_EQ(m.single_class, "https://h/s.class");
    EXPECT_EQ(m.single_class_md5, "cm");
    EXPECT_EQ(m.requirements, (std::vector<std::string>{"p1"}));
    const PackageWrapper& k = *p.c.packs[0];
    EXPECT_EQ(k.package, "https://h/andr_x.zip");
    EXPECT_EQ(k.package_md5, "xm");
    EXPECT_EQ(k.scriptPath, "f::g");
    EXPECT_EQ(k.registerVehicle, (std::vector<std::string>{"v"}));
    EXPECT_EQ(k.registerWeapon, (std::vector<std::string>{"w"}));
    EXPECT_EQ(k.registerPickup, (std::vector<std::string>{"p"}));
    EXPECT_EQ(k.requireDebugMode, "0");
    EXPECT_TRUE(k.isOnlyForReleaseVersion());
}
