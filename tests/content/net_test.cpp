/*
 * Checks address parsing and the HTTPS client, the latter against a local server. Uri and
 * percentDecode are tested on plain text. The download tests start a request with Http::get and
 * step a World until it is done, since transfers advance with the World's frames; fetchBlocking
 * needs no stepping. Http keeps its settings in one shared place, so a test that changes them
 * affects the requests that follow.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "host/net/Uri.h"

using namespace host;
using contenttest::ServedFolder;
using contenttest::stepUntil;

TEST(Uri, PartsOfAbsoluteAndRelativeAddresses) {
    struct Case {
        const char* text;
        bool absolute;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* last;
    } cases[] = {
        {"https://Example.org/maps/andr_forest.zip", true, "https", "example.org", 443,
         "/maps/andr_forest.zip", "", "andr_forest.zip"},
        {"https://127.0.0.1:8443/a%20b/c.zip?x=1#frag", true, "https", "127.0.0.1", 8443, "/a%20b/c.zip",
         "?x=1", "c.zip"},
        {"http://host", true, "http", "host", 80, "/", "", ""},
        {"https://host/dir/", true, "https", "host", 443, "/dir/", "", ""},
        {"forest.zip", false, "", "", -1, "forest.zip", "", "forest.zip"},
        {"/scripts/main.class", false, "", "", -1, "/scripts/main.class", "", "main.class"},
        {"https:///nohost", false, "", "", -1, "https:///nohost", "", "nohost"},
        {"https://host:99999/x", false, "", "", -1, "https://host:99999/x", "", "x"},
    };
    // Text that is no valid absolute address is not an error: it becomes a relative Uri with port
    // -1 and the whole text as path, as for the empty host and for port 99999, past 65535. In
    // absolute addresses the host is lowercased, a missing port comes from the scheme, escapes
    // stay encoded and the fragment is dropped.
    for (const Case& c : cases) {
        Uri u = Uri::parse(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(u.isAbsolute(), c.absolute);
        EXPECT_EQ(u.scheme(), c.scheme);
        EXPECT_EQ(u.host(), c.host);
        EXPECT_EQ(u.port(), c.port);
        EXPECT_EQ(u.absolutePath(), c.path);
        EXPECT_EQ(u.query(), c.query);
        EXPECT_EQ(u.lastComponent(), c.last);
    }
}

TEST(Uri, PercentDecoding) {
    EXPECT_EQ(percentDecode("a%20b%2e%2E"), "a b..");
    EXPECT_EQ(percentDecode("plain"), "plain");
    EXPECT_FALSE(percentDecode("bad%2"));
    EXPECT_FALSE(percentDecode("bad%zz"));
    // Valid hex, but a zero byte is refused: it would cut the text short wherever it is used as a
    // C string.
    EXPECT_FALSE(percentDecode("nul%00"));
}

struct HttpsTest : ::testing::Test {
    // Members are destroyed in reverse order, so the served folder goes first and the World after
    // it.
    World world;
    ServedFolder site;
};

TEST_F(HttpsTest, DownloadCompletesAcrossFramesWithBytesTextAndProgress) {
    std::string body(300000, 'x');
    body.replace(0, 5, "<xml>");
    site.served.write("big.bin", body);
    auto r = Http::get(site.url("big.bin"));
    EXPECT_FALSE(r->done());  // never finishes inside the call
    EXPECT_EQ(r->progress(), 0.0f);
    ASSERT_TRUE(stepUntil(world, [&] { return r->done(); }));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->statusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(r->bytes().size(), body.size());
    EXPECT_EQ(r->text(), body);
    EXPECT_EQ(r->progress(), 1.0f);
    // A finished transfer is no longer counted as active, though r still holds its result.
    EXPECT_EQ(Http::activeCount(), 0u);
}

TEST_F(HttpsTest, ServerErrorsAndBrokenTransfersAreErrorsWithoutContent) {
    site.served.write("here.txt", "content");
    site.served.write("drop.bin", std::string(200000, 'd'));
    site.server.setFault("/broken.txt", LocalContentHost::Fault::ServerError);
    // Drop breaks the transfer. The wording of that error is not fixed, so the table asks only for
    // some text.
    site.server.setFault("/drop.bin", LocalContentHost::Fault::Drop);
    struct Case {
        std::string path;
        std::string error;  // "" = any non-empty text
    } cases[] = {{"missing.txt", "HTTP/1.1 404 Not Found"},
                 {"broken.txt", "HTTP/1.1 500 Internal Server Error"},
                 {"drop.bin", ""},
                 {"../outside.txt", "HTTP/1.1 404 Not Found"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = Http::get(site.url(c.path));
        ASSERT_TRUE(stepUntil(world, [&] { return r->done(); }));
        if (c.error.empty())
            EXPECT_NE(r->error(), "");
        else
            EXPECT_EQ(r->error(), c.error);
        // A failed transfer hands over no partial body, and its progress stays below 1, so a
        // caller cannot take it for a finished one.
        EXPECT_TRUE(r->bytes().empty());
        EXPECT_LT(r->progress(), 1.0f);
    }
}

TEST_F(HttpsTest, PolicyRefusesPlainHttpOtherHostsUntrustedCertificatesAndOversizeBodies) {
    site.served.write("f.txt", std::string(5000, 'f'));
    // Host and port are the server's own, so only the scheme can be at fault. done is already true
    // without a step: the refusal comes before any transfer.
    auto plain = Http::get("http://127.0.0.1:" + std::to_string(site.server.port()) + "/f.txt");
    EXPECT_TRUE(plain->done());
    EXPECT_NE(plain->error(), "");
    auto relative = Http::get("f.txt");
    EXPECT_TRUE(relative->done());
    EXPECT_NE(relative->error(), "");
    // localhost reaches the same server, but the allowed host is matched by name and port, not by
    // the machine behind it.
    auto other = Http::get("https://localhost:" + std::to_string(site.server.port()) + "/f.txt");
    EXPECT_TRUE(other->done());
    EXPECT_EQ(other->error(), "Host not allowed: localhost:" + std::to_string(site.server.port()));
    EXPECT_TRUE(other->refused());
    auto otherPort = Http::get("https://127.0.0.1:1/f.txt");
    EXPECT_EQ(otherPort->error(), "Host not allowed: 127.0.0.1:1");

    // Here the address is allowed and the body breaks the rule, 5,000 bytes against 1,000, so this
    // refusal needs stepping like a real transfer.
    auto capped = Http::get(site.url("f.txt"), 1000);
    ASSERT_TRUE(stepUntil(world, [&] { return capped->done(); }));
    EXPECT_EQ(capped->error(), "Response larger than 1000 bytes");
    EXPECT_TRUE(capped->refused()) << "the same file is as large next time";

    // A copy of the current settings with one change, an empty CA file, so trust is the only thing
    // that differs from the requests that work.
    HttpSettings untrusted = Http::settings();
    untrusted.caFile = (site.certs.path / "nothing-trusted.pem").string();
    site.certs.write("nothing-trusted.pem", "");
    Http::setSettings(untrusted);
    auto r = Http::get(site.url("f.txt"));
    ASSERT_TRUE(stepUntil(world, [&] { return r->done(); }));
    EXPECT_NE(r->error(), "");
    EXPECT_TRUE(r->bytes().empty());
}

// Every hop is checked before it is made, so a refused target never sees a request.
TEST_F(HttpsTest, RedirectsAreFollowedOnlyToAllowedTargets) {
    ServedFolder other;  // a second server that the client does not allow
    // The settings are shared, so they are set after both servers exist and allow only the first
    // one.
    Http::setSettings(site.server.clientSettings());
    site.served.write("b.txt", "bee");
    other.served.write("b.txt", "other");
    const std::string self = site.server.baseUrl();
    const std::string port = std::to_string(site.server.port());
    // r.txt leads to loop0 and on to loop6, seven redirects. The fifth lands on loop4 and the
    // sixth is refused. loop6.txt exists, so the chain fails by its length and not for want of a
    // file.
    for (int i = 0; i < 6; ++i)
        site.server.setRedirect("/loop" + std::to_string(i) + ".txt", self + "/loop" + std::to_string(i + 1) + ".txt");
    site.served.write("loop6.txt", "end");
    struct Case {
        const char* name;
        std::string location;  // where /r.txt sends the client
        std::string error;     // "" = followed, the body is "bee"
    } cases[] = {
        {"the same host and port", self + "/b.txt", ""},
        {"a path on the same host", "/b.txt", ""},
        {"another port on the same address", other.server.baseUrl() + "/b.txt",
         "refused: Host not allowed: 127.0.0.1:" + std::to_string(other.server.port())},
        {"another name for the same server", "https://localhost:" + port + "/b.txt",
         "refused: Host not allowed: localhost:" + port},
        {"plain http", "http://127.0.0.1:" + port + "/b.txt", "refused: Not an https address: http://127.0.0.1:" + port + "/b.txt"},
        {"a local file", "file:///etc/hostname", "refused: Not an https address: file:///etc/hostname"},
        {"more than five hops", self + "/loop0.txt", "refused: more than 5 redirects"},
    };
    for (const Case& c : cases) {
        site.server.setRedirect("/r.txt", c.location);
        for (bool blocking : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (blocking ? ", blocking" : ""));
            // The count carries over between cases, so it is compared with its value before. One
            // more means the first address was asked for once, with no retry.
            int before = site.server.requestCount("/r.txt");
            std::shared_ptr<HttpRequest> r;
            if (blocking) {
                r = Http::fetchBlocking(site.url("r.txt"));
            } else {
                r = Http::get(site.url("r.txt"));
                ASSERT_TRUE(stepUntil(world, [&] { return r->done(); }));
            }
            EXPECT_EQ(site.server.requestCount("/r.txt"), before + 1);
            if (c.error.empty()) {
                EXPECT_EQ(r->error(), "");
                EXPECT_EQ(r->text(), "bee");
                // A full address and a bare path both end at the same full address.
                EXPECT_EQ(r->finalUrl(), self + "/b.txt");
            } else {
                EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
                EXPECT_EQ(r->error().rfind("Redirect from ", 0), 0u) << r->error();
                EXPECT_TRUE(r->refused());
                EXPECT_TRUE(r->bytes().empty());
            }
        }
        EXPECT_TRUE(other.server.requestLog().empty()) << c.name;
    }
}

TEST_F(HttpsTest, BlockingFetchKeepsThePolicy) {
    site.served.write("list.xml", "<maps/>");
    auto ok = Http::fetchBlocking(site.url("list.xml"));
    EXPECT_EQ(ok->error(), "");
    EXPECT_EQ(ok->text(), "<maps/>");
    auto missing = Http::fetchBlocking(site.url("none.xml"));
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
    EXPECT_NE(Http::fetchBlocking("http://127.0.0.1/x")->error(), "");
}

TEST(HttpWorld, TransfersOfAWorldEndWithIt) {
    ServedFolder site;
    site.served.write("a.txt", "a");
    // Declared outside the block so that the request outlives the World. The World's end finishes
    // the transfer with an error instead of leaving it pending.
    std::shared_ptr<HttpRequest> r;
    {
        World world;
        r = Http::get(site.url("a.txt"));
    }
    EXPECT_TRUE(r->done());
    EXPECT_EQ(r->error(), "Aborted");
    World next;  // a new world polls its own transfers
    auto again = Http::get(site.url("a.txt"));
    ASSERT_TRUE(stepUntil(next, [&] { return again->done(); }));
    EXPECT_EQ(again->text(), "a");
}
