// Outside input that is deep, huge or malformed is a logged failure of that input: no stack
// overflow, no exception into the frame, no number outside its field.
#include <gtest/gtest.h>

#include "content/ZipBomb.h"
#include "host/content/ContentBundle.h"
#include "host/content/XmlReader.h"
#include "host/content/Zip.h"
#include "host/core/JsonText.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Graphic.h"

using host::LogLevel;

namespace {

std::string repeat(std::string_view s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(BoundedParsers, DeepXmlIsAMalformedDocument) {
    host::LogCapture log;
    struct Case {
        const char* name;
        size_t depth;
        bool opens;
    } cases[] = {{"at the limit", host::XmlReader::kMaxDepth, true},
                 {"one past", host::XmlReader::kMaxDepth + 1, false},
                 {"50,000 deep", 50000, false}};
    for (const Case& c : cases) {
        // The root counts as a level, so depth - 1 inner elements give the wanted depth. Depth 3
        // is one l around two nested x.
        std::string xml = "<l>" + repeat("<x>", c.depth - 1) + repeat("</x>", c.depth - 1) + "</l>";
        auto r = host::XmlReader::create(xml);
        ASSERT_TRUE(r) << c.name;
        size_t tokens = 0;
        while (r->read()) ++tokens;
        // At depth 3 the tokens are two starts, one empty element and two ends, 2 * 3 - 1 = 5. A
        // document past the limit yields none at all, not the part above the limit.
        EXPECT_EQ(tokens, c.opens ? 2 * c.depth - 1 : 0) << c.name;  // the innermost element is empty
        EXPECT_EQ(r->hasError(), !c.opens) << c.name;
        if (!c.opens) {
            EXPECT_NE(r->errorText().find("nested deeper than"), std::string::npos) << c.name;
        }
    }
}

TEST(BoundedParsers, JsonDepthIsScannedOutsideStrings) {
    // The string case nests one level deep, however many brackets its text holds. The escaped
    // quote in the middle must not end the string, or the 500 braces after it would count.
    struct Case {
        const char* name;
        std::string text;
        bool within;
    } cases[] = {
        {"flat", R"({"a":[1,2,{"b":3}]})", true},
        {"brackets in strings", "{\"a\":\"" + repeat("[", 500) + "\\\"" + repeat("{", 500) + "\"}", true},
        {"at the limit", repeat("[", host::kMaxJsonDepth) + repeat("]", host::kMaxJsonDepth), true},
        {"one past", repeat("[", host::kMaxJsonDepth + 1) + repeat("]", host::kMaxJsonDepth + 1), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::jsonDepthWithin(c.text, host::kMaxJsonDepth), c.within) << c.name;
        std::string why;
        // parseJson must refuse exactly the texts that the depth scan refuses, so the cases go
        // through both.
        EXPECT_EQ(host::parseJson(c.text, &why).is_discarded(), !c.within) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_TRUE(host::parseJson("{\"a\": 1e999}", &why).is_discarded());  // an overflow is a parse error
    EXPECT_FALSE(why.empty());
}

TEST(BoundedParsers, NumbersEnterFieldsOnlyWhenTheyFit) {
    using nlohmann::json;
    // 2147483648 is one past int32 but still a float, 1e30 lies under the float maximum of about
    // 3.4e38, and 1e300 lies over it. A number written as text is not converted.
    struct Case {
        const char* name;
        json j;
        bool isInt, isFloat;
    } cases[] = {
        {"small int", 7, true, true},
        {"int32 max", 2147483647, true, true},
        {"past int32", 2147483648LL, false, true},
        {"big unsigned", 18446744073709551615ULL, false, true},
        {"fraction", 2.75, true, true},
        {"1e30", 1e30, false, true},
        {"1e300", 1e300, false, false},
        {"text", "5", false, false},
    };
    for (const Case& c : cases) {
        int32_t i = -1;
        float f = -1;
        EXPECT_EQ(host::jsonToInt32(c.j, i), c.isInt) << c.name;
        EXPECT_EQ(host::jsonToFloat(c.j, f), c.isFloat) << c.name;
    }
    int32_t i = 0;
    ASSERT_TRUE(host::jsonToInt32(json(-2.75), i));
    // The fraction is cut toward zero; rounding down would give -3.
    EXPECT_EQ(i, -2);
}

TEST(BoundedParsers, ScenesRefuseDepthAndBadValuesWithoutThrowing) {
    host::LogCapture log;
    host::World world;
    // Each object adds two JSON levels, its braces and its children list, so 50,000 objects reach
    // depth 100,003 with the outer pair and the innermost object.
    std::string deep =
        R"({"objects":[)" + repeat(R"({"name":"n","children":[)", 50000) + "{}" + repeat("]}", 50000) + "]}";
    EXPECT_FALSE(world.buildFromSceneText(deep, "Deep"));
    EXPECT_TRUE(
        log.containsPart(LogLevel::Error, "Scene 'Deep' is not a valid scene description: nested deeper"));

    // Each bad value is refused on its own; the object and its good fields still come.
    std::string scene = R"({"objects":[{"name":7,"layer":1e30,"components":[{"type":"Text","fields":{
        "color":"#zzzzzz","fontSize":1e30,"lineSpacing":1e300,"alignment":4294967296,"text":"kept"}}]},
        {"name":"second","components":[{"type":"Image","fields":{"color":"#ff000080"}}]}]})";
    // Still true despite the bad values: they cost their own fields, not the scene. The alignment
    // 4294967296 is 2^32, which a plain cut to 32 bits would turn into a harmless-looking 0.
    ASSERT_TRUE(world.buildFromSceneText(scene, "Bad"));
    world.step();
    host::SceneObject* first = world.find("New Game Object");  // a name that is no text is no name
    ASSERT_NE(first, nullptr);
    auto* text = first->getComponent<host::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "kept");
    // 14 is not in the scene text: the refused 1e30 leaves the field as it was.
    EXPECT_EQ(text->fontSize, 14);
    for (const char* field : {"Text.color", "Text.fontSize", "Text.lineSpacing", "Text.alignment"})
        EXPECT_TRUE(log.containsPart(LogLevel::Warning, std::string("bad value for ") + field)) << field;
    host::SceneObject* second = world.find("second");
    ASSERT_NE(second, nullptr);
    host::Color c = second->getComponent<host::Image>()->color;
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    // The last two hex digits are alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);

    // Not an object at all, or a document that is no scene: refused, never thrown.
    for (const char* bad : {"[1,2]", R"({"objects":[1,"x",null]})", "{", ""})
        EXPECT_NO_THROW(world.buildFromSceneText(bad, "Odd")) << bad;
}

TEST(BoundedParsers, ManifestsAreBoundedInDepthAndTypes) {
    host::LogCapture log;
    // Wraps a manifest in a real zip with t.txt, the entry that the nested assets name. A null
    // result means the bundle was refused. A failed buildZip is reported by EXPECT because ASSERT
    // cannot leave a lambda that returns a value.
    auto bundleWith = [](const std::string& manifest) {
        auto zip = host::buildZip({{"manifest.json", bytesOf(manifest)}, {"t.txt", bytesOf("x")}});
        EXPECT_TRUE(zip);
        return host::ContentBundle::loadFromMemory(zip ? *zip : std::vector<uint8_t>{}, "m");
    };
    // The first level is a top asset and the rest are sub-assets, so n levels give n - 1 levels of
    // sub-assets. That is why the limit case adds 1 and the failing one adds 2.
    auto nested = [](size_t levels) {
        return R"({"version":1,"assets":[)" + repeat(R"({"name":"a","path":"t.txt","subAssets":[)", levels) +
               repeat("]}", levels) + "]}";
    };
    // A wrong type in version or in an asset's type refuses the bundle, while an assets value that
    // is no list still loads.
    struct Case {
        const char* name;
        std::string manifest;
        bool loads;
    } cases[] = {
        {"sub-assets at the limit", nested(host::ContentBundle::kMaxSubAssetDepth + 1), true},
        {"sub-assets one past", nested(host::ContentBundle::kMaxSubAssetDepth + 2), false},
        {"20,000 levels", nested(20000), false},
        {"version as text", R"({"version":"1","assets":[]})", false},
        {"type as a number", R"({"version":1,"assets":[{"name":"a","path":"t.txt","type":3}]})", false},
        {"assets not a list", R"({"version":1,"assets":{"name":"a"}})", true},
        {"huge version", R"({"version":1e30,"assets":[]})", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bundleWith(c.manifest) != nullptr, c.loads) << c.name;
    auto b = bundleWith(nested(3));
    ASSERT_TRUE(b);
    // The three assets share the name a and the list still holds 3, so duplicates are not merged.
    EXPECT_EQ(b->assetNames().size(), 3u);  // each level after its parent

    // A template that is no object is refused at load, not thrown.
    host::World world;
    auto zip =
        host::buildZip({{"manifest.json", bytesOf(R"({"version":1,"assets":[{"name":"t","type":"template",
        "path":"templates/t.json"}]})")},
                        {"templates/t.json", bytesOf("[1,2,3]")}});
    ASSERT_TRUE(zip);
    auto withTemplate = host::ContentBundle::loadFromMemory(*zip, "tpl");
    // The bundle itself opens; the bad template shows as a null from loadAsset and a logged error.
    ASSERT_TRUE(withTemplate);
    EXPECT_EQ(withTemplate->loadAsset("t"), nullptr);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "Bundle tpl: template t could not be made"));
}

TEST(BoundedParsers, ABundleThatInflatesPastItsBudgetIsRefusedBeforeAnyInflating) {
    host::LogCapture log;
    // The size asked for is one past the budget, yet the packed file stays below 1 MiB: the packed
    // size says little about what a bundle inflates to.
    auto bomb = zipbomb::bundle(host::ContentBundle::kMaxInflatedBytes + 1);
    ASSERT_TRUE(bomb);
    EXPECT_LT(bomb->size(), size_t(1) << 20);  // a small download
    EXPECT_EQ(host::ContentBundle::loadFromMemory(*bomb, "bomb"), nullptr);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "Bundle bomb inflates to "));
    // Within the budget the same shape loads, and a smaller budget refuses it.
    auto fine = zipbomb::bundle(1000);
    ASSERT_TRUE(fine);
    EXPECT_NE(host::ContentBundle::loadFromMemory(*fine, "fine"), nullptr);
    // The third argument sets the budget for this load, so the same bytes pass above and fail
    // here.
    EXPECT_EQ(host::ContentBundle::loadFromMemory(*fine, "tight", 500), nullptr);
}
