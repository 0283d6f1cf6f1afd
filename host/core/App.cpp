/*
 * Keeps the application's settings and quit flag in file-level variables behind static accessors,
 * and derives the language name from the locale environment. Only the quit flag is atomic; the
 * identifier and the two switches are plain variables, so set them before other threads read them.
 */
#include "host/core/App.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "host/core/Log.h"

namespace host {

namespace {

std::string g_identifier = "org.ashgrove.game";
bool g_development = false;
bool g_phone = false;
std::atomic<bool> g_quit{false};

struct LanguageName {
    std::string_view code;
    const char* name;
};

constexpr LanguageName kLanguages[] = {
    {"ar", "Arabic"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},   {"el", "Greek"},
    {"en", "English"},   {"es", "Spanish"},    {"fi", "Finnish"},    {"fr", "French"},   {"he", "Hebrew"},
    {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"}, {"ko", "Korean"},
    {"nl", "Dutch"},     {"no", "Norwegian"},  {"nb", "Norwegian"},  {"pl", "Polish"},   {"pt", "Portuguese"},
    {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},     {"sv", "Swedish"},  {"th", "Thai"},
    {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

}  // namespace

std::string App::identifier() {
    return g_identifier;
}
void App::setIdentifier(std::string id) {
    g_identifier = std::move(id);
}
bool App::isDevelopmentBuild() {
    return g_development;
}
void App::setDevelopmentBuild(bool on) {
    g_development = on;
}
bool App::isPhone() {
    return g_phone;
}
void App::setPhone(bool on) {
    g_phone = on;
}

// "de_AT.UTF-8" is cut at the underscore to "de" and gives "German"; a code that is not in
// kLanguages gives "Unknown".
std::string App::systemLanguage() {
    // The first of these that is set names the locale, as the C library reads them.
    const char* locale = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, so the search moves on to the next
        // one.
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (!locale) return "Unknown";
    std::string_view code(locale);
    // Without a separator find_first_of gives npos and the whole text stays; "C.UTF-8" becomes "C"
    // and is caught below.
    code = code.substr(0, code.find_first_of("_.@"));
    if (code == "C" || code == "POSIX") return "English";
    for (const auto& l : kLanguages)
        if (l.code == code) return l.name;
    return "Unknown";
}

void App::quit() {
    Log::info("Application: quit requested");
    // Only raises the flag, which stays up until clearQuitRequest.
    g_quit = true;
}

bool App::quitRequested() {
    return g_quit;
}
void App::clearQuitRequest() {
    g_quit = false;
}

}  // namespace host
