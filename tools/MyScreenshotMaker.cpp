#include "tools/MyScreenshotMaker.h"

#include "host/core/Dates.h"

HOST_REGISTER(MyScreenshotMaker)
HOST_REGISTER(NewIconRenderer)

void scrDef::describe(host::StructBuilder<scrDef>& s) {
    s.field("name", &scrDef::name).field("w", &scrDef::w).field("h", &scrDef::h).field("or", &scrDef::or_);
}

std::string fillScreenshotPattern(const std::string& pattern, const std::string& a0, const std::string& a1,
                                  const std::string& a2) {
    const std::string* args[3] = {&a0, &a1, &a2};
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '2') {
            out += *args[pattern[i + 1] - '0'];
            i += 2;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

static std::string stampNow() {
    return host::Dates::stamp(host::Dates::localNow());
}

std::string MyScreenshotMaker::ScreenShotName(const scrDef& d, int width, int height, const std::string& mode) const {
    std::string pattern = "screenshots/screen_" + mode + "_" + host::enumTable<scrOr>().nameOf(int(d.or_)) + "-" +
                          d.name + "{0}x{1}_{2}.png";
    return fillScreenshotPattern(pattern, std::to_string(width), std::to_string(height), stampNow());
}

std::string MyScreenshotMaker::ScreenShotNameSimple(int width, int height, const std::string& pre) const {
    return fillScreenshotPattern("screenshots/screen_" + pre + "_{0}x{1}_{2}.png", std::to_string(width),
                                 std::to_string(height), stampNow());
}

host::Routine MyScreenshotMaker::TakeScreenshoot() {
    co_await host::nextFrame();
}

host::Routine MyScreenshotMaker::TakeScreenshootSingle() {
    co_await host::nextFrame();
}

void MyScreenshotMaker::describe(host::TypeBuilder<MyScreenshotMaker>& t) {
    t.field("types", &MyScreenshotMaker::types)
        .field("takeHiResShot", &MyScreenshotMaker::takeHiResShot)
        .method("TakeHiResShot", &MyScreenshotMaker::TakeHiResShot)
        .routine("TakeScreenshoot", &MyScreenshotMaker::TakeScreenshoot)
        .routine("TakeScreenshootSingle", &MyScreenshotMaker::TakeScreenshootSingle);
}

void NewIconRenderer::fMakeScreenshot() {
    host::world().startRoutine(*this, "TakeScreenshoot");
}

host::Routine NewIconRenderer::TakeScreenshoot() {
    co_await host::nextFrame();
}

void NewIconRenderer::describe(host::TypeBuilder<NewIconRenderer>& t) {
    t.field("makeScreenshot", &NewIconRenderer::makeScreenshot)
        .method("fMakeScreenshot", &NewIconRenderer::fMakeScreenshot)
        .routine("TakeScreenshoot", &NewIconRenderer::TakeScreenshoot);
}
