/*
 * Loads shared libraries at run time and checks what callers are told when a library, or a
 * function in it, is absent. SharedLibrary does the loading and the look-up by name. FunctionTable
 * puts a struct of function pointers on top, filled by a bind callback, and returns null with a
 * reason when loading or binding fails. The last test runs the host's own loaders, so it needs
 * those libraries installed.
 */
#include "host/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "host/content/CryptoLibrary.h"
#include "host/content/ZipLibrary.h"
#include "host/net/CurlLibrary.h"
#include "host/net/SslLibrary.h"
#include "host/platform/SdlLibrary.h"
#include "host/render/gl/GlFunctions.h"

using namespace host;

namespace {
struct MathApi {
    double (*cos)(double) = nullptr;
    double (*noSuchFunction)() = nullptr;
};

// bind gets the field by reference and fills in the address it finds; noSuchFunction stays null
// here.
bool bindCos(SharedLibrary& lib, MathApi& api, std::string&) { return lib.bind("cos", api.cos); }
}  // namespace

TEST(SharedLibrary, MissingLibraryFailsNamingIt) {
    SharedLibrary lib("libashgrove-no-such-library.so.7");
    EXPECT_FALSE(lib.load());
    EXPECT_FALSE(lib.load());  // the outcome is kept, not retried
    EXPECT_NE(lib.error().find("libashgrove-no-such-library.so.7 could not be loaded ("), std::string::npos)
        << lib.error();
    EXPECT_EQ(lib.symbol("cos"), nullptr);

    FunctionTable<MathApi> table("libashgrove-no-such-library.so.7", &bindCos);
    std::string why;
    EXPECT_EQ(table.get(why), nullptr);
    EXPECT_NE(why.find("libashgrove-no-such-library.so.7"), std::string::npos) << why;
}

TEST(SharedLibrary, BindsWhatIsThereAndNamesWhatIsNot) {
    FunctionTable<MathApi> table("libm.so.6", &bindCos);
    std::string why;
    const MathApi* api = table.get(why);
    ASSERT_NE(api, nullptr) << why;
    EXPECT_DOUBLE_EQ(api->cos(0.5), std::cos(0.5));

    // Binding cos succeeds before the second name fails, yet get returns null, so a caller is not
    // handed a half-filled table.
    FunctionTable<MathApi> lacking("libm.so.6", [](SharedLibrary& lib, MathApi& api, std::string&) {
        return lib.bind("cos", api.cos) && lib.bind("ashgrove_no_such_function", api.noSuchFunction);
    });
    EXPECT_EQ(lacking.get(why), nullptr);
    EXPECT_EQ(why, "libm.so.6 has no ashgrove_no_such_function (too old a version?)");
}

TEST(SharedLibrary, ThreadsRacingToTheFirstLoadAllSeeOneOutcome) {
    SharedLibrary present("libm.so.6"), missing("libashgrove-no-such-library.so.7");
    std::vector<std::thread> threads;
    // Each thread writes its own element, so no lock is needed. Two results are packed into one
    // number: present loading gives 1 * 2 and missing failing adds 0, so 2 is right, while 3 would
    // mean that the missing library loaded.
    std::vector<int> outcomes(8, -1);
    for (size_t i = 0; i < outcomes.size(); ++i)
        threads.emplace_back([&, i] { outcomes[i] = int(present.load()) * 2 + int(missing.load()); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i], 2) << "thread " << i;
}

// Every function the host calls through a loaded library is in the installed one (a headless
// run never opens a window, so a misspelt name there would otherwise hide).
TEST(SharedLibrary, EveryTableBindsAllItsFunctions) {
    std::string why;
    EXPECT_NE(loadSdl(why), nullptr) << why;
    EXPECT_NE(loadCurl(why), nullptr) << why;
    EXPECT_NE(loadCrypto(why), nullptr) << why;
    EXPECT_NE(loadSsl(why), nullptr) << why;
    EXPECT_NE(loadZip(why), nullptr) << why;
    EXPECT_TRUE(gl::loadEpoxy(why)) << why;
}
