// Screenshot file names in fixed device formats, and the icon renderer. Their capture routines
// wait one frame and end: capturing and saving pictures belongs to the renderer, not to these. The
// icon renderer also draws one object alone into a square picture with a see-through background,
// which is how the stand-in items get their icons.
#pragma once

#include <string>
#include <vector>

#include "host/core/World.h"
#include "host/render/RenderFrame.h"

#define SCR_OR_(X) X(Portrait, 0) X(Landscape, 1)
HOST_ENUM(scrOr, int32_t, SCR_OR_)
#undef SCR_OR_

// One target screen format.
struct scrDef {
    HOST_STRUCT(scrDef)
    std::string name;  // prefix of the format's part of a file name
    int32_t w = 0;     // [Units: px]
    int32_t h = 0;
    scrOr or_ = scrOr::Portrait;

    scrDef() = default;
    scrDef(int wi, int hi, scrOr nor, std::string nname) : name(std::move(nname)), w(wi), h(hi), or_(nor) {}
    static void describe(host::StructBuilder<scrDef>& s);
};

class MyScreenshotMaker : public host::Component {
    HOST_COMPONENT(MyScreenshotMaker, host::Component)
public:
    std::vector<scrDef> types{scrDef(1242, 2208, scrOr::Portrait, "5.5 inch_"),
                                scrDef(2208, 1242, scrOr::Landscape, "5.5 inch_"),
                                scrDef(2048, 2732, scrOr::Portrait, "12.9 inch_"),
                                scrDef(2732, 2048, scrOr::Landscape, "12.9 inch_")};
    bool takeHiResShot = false;

    // "screenshots/screen_<mode>_<orientation>-<d.name><width>x<height>_<yyyy-MM-dd_HH-mm-ss>.png"
    std::string ScreenShotName(const scrDef& d, int width, int height, const std::string& mode) const;
    // "screenshots/screen_<pre>_<width>x<height>_<yyyy-MM-dd_HH-mm-ss>.png"
    std::string ScreenShotNameSimple(int width, int height, const std::string& pre) const;
    void TakeHiResShot() { takeHiResShot = true; }
    host::Routine TakeScreenshoot();        // waits one frame
    host::Routine TakeScreenshootSingle();  // waits one frame
    void convertScreenshot(const std::string& /*filePath*/, int /*w*/, int /*h*/, const std::string& /*on*/) {}  // nothing

    static void describe(host::TypeBuilder<MyScreenshotMaker>& t);
};

class NewIconRenderer : public host::Component {
    HOST_COMPONENT(NewIconRenderer, host::Component)
public:
    bool makeScreenshot = false;  // the inspector button of fMakeScreenshot

    void fMakeScreenshot();            // starts the routine "TakeScreenshoot" by its name
    host::Routine TakeScreenshoot();   // waits one frame
    void convertScreenshot(const std::string& /*filePath*/, int /*w*/, int /*h*/, const std::string& /*on*/) {}  // nothing

    // Draws `subject` and what is below it, nothing else, filling a picture of size x size pixels,
    // seen from the direction `viewFrom` (towards the subject); outside it the picture is
    // transparent. Uses the attached render back end and the screen size (set to size x size while
    // it draws). False, with `out` untouched, when nothing can be drawn.
    static bool renderIcon(host::SceneObject& subject, host::Vector3 viewFrom, int size, host::RgbaImage& out);

    static void describe(host::TypeBuilder<NewIconRenderer>& t);
};

// The pattern filled the way the file names are: "{0}", "{1}" and "{2}" replaced by the three
// values; any other brace stays as it is written.
std::string fillScreenshotPattern(const std::string& pattern, const std::string& a0, const std::string& a1,
                                  const std::string& a2);
