// The local content host: its port is its own, its certificate is never served, and it logs
// each request at debug level.
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "host/core/Log.h"

using namespace host;
using contenttest::ScratchDir;
using contenttest::ServedFolder;

TEST(LocalContentHost, ASecondHostOnABusyPortFailsAndWritesNoCertificate) {
    ServedFolder site;
    ScratchDir otherCerts;
    LocalContentHost second;
    LogCapture log;
    EXPECT_FALSE(second.start(site.served.path.string(), otherCerts.path.string(), site.server.port()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Content host: port " + std::to_string(site.server.port()) +
                                                  " on 127.0.0.1 is in use"));
    EXPECT_FALSE(second.isRunning());
    EXPECT_FALSE(Files::exists((otherCerts.path / "content-host-ca.pem").string()));
    // The first host still answers every request.
    site.served.write("a.txt", "a");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Http::fetchBlocking(site.url("a.txt"))->text(), "a");
}

TEST(LocalContentHost, ACertificateFolderInsideTheServedFolderIsRefused) {
    ScratchDir served;
    struct Case {
        const char* name;
        std::string certs;
    } cases[] = {{"the folder itself", served.path.string()},
                 {"a folder below", (served.path / "certs").string()},
                 {"a path that climbs back in", (served.path / "x/../certs").string()}};
    for (const Case& c : cases) {
        LocalContentHost server;
        LogCapture log;
        EXPECT_FALSE(server.start(served.path.string(), c.certs)) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Error, "Content host: the certificate folder " + c.certs +
                                                      " is inside the served folder"))
            << c.name;
        EXPECT_FALSE(Files::exists(c.certs + "/content-host-ca.pem")) << c.name;
    }
}

TEST(LocalContentHost, RequestsAreLoggedAtDebugLevel) {
    ServedFolder site;
    site.served.write("a.txt", "abc");
    LogCapture log;
    Log::setLevel(LogLevel::Debug);
    Http::fetchBlocking(site.url("a.txt"));
    Http::fetchBlocking(site.url("none.txt"));
    Log::setLevel(LogLevel::Info);
    EXPECT_TRUE(log.contains(LogLevel::Debug, "Content host: GET /a.txt 200, 3 bytes"));
    EXPECT_TRUE(log.contains(LogLevel::Debug, "Content host: GET /none.txt 404, 0 bytes"));
}
