// The packed world is plain static files: a standard web server (nginx, from Debian) serves it
// over HTTPS, and the game boots against it as it does against its own content host. The server
// runs as whoever runs the test, with its own configuration, port and temporary folder.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Programs.h"
#include "host/TempFolder.h"
#include "host/content/Digest.h"
#include "host/core/Files.h"
#include "host/net/LocalContentHost.h"

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// A listening socket on a free loopback port, made before the server starts: nginx takes it
// over (its NGINX variable names sockets to inherit), so no other program can take the port in
// between, and a client that connects before nginx is up waits in the queue.
struct Listener {
    int fd = -1;
    int port = 0;
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);  // no close-on-exec: nginx inherits it
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 128) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::string nginxConfig(const std::string& dir, int port) {
    const std::string tmp = dir + "/nginx";
    return "daemon off;\n"
           "worker_processes 1;\n"
           "pid " + tmp + "/nginx.pid;\n"
           "error_log " + tmp + "/error.log notice;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  default_type application/octet-stream;\n"
           "  access_log " + tmp + "/access.log;\n"
           "  client_body_temp_path " + tmp + "/body;\n"
           "  proxy_temp_path " + tmp + "/proxy;\n"
           "  fastcgi_temp_path " + tmp + "/fastcgi;\n"
           "  uwsgi_temp_path " + tmp + "/uwsgi;\n"
           "  scgi_temp_path " + tmp + "/scgi;\n"
           "  server {\n"
           "    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n"
           "    ssl_certificate " + dir + "/cert.pem;\n"
           "    ssl_certificate_key " + dir + "/key.pem;\n"
           "    root " + dir + "/served;\n"
           "    location / { try_files $uri =404; }\n"
           "  }\n"
           "}\n";
}

}  // namespace

TEST(StandardWebServer, TheGameBootsAgainstNginxServingThePackedDemoWorld) {
    ASSERT_TRUE(std::filesystem::exists(kNginx)) << kNginx << " is missing: scripts/install-deps installs nginx";
    TempFolder scratch;
    const std::string dir = scratch.path();
    // Run by root, nginx's workers read the files as another user.
    ::chmod(dir.c_str(), 0755);
    Listener listener;
    ASSERT_GT(listener.port, 0);
    const std::string hostName = "127.0.0.1:" + std::to_string(listener.port);

    programs::Output packed = programs::run(
        "ashgrove-pack", {std::string(ASHGROVE_SOURCE_DIR) + "/content/world", dir + "/served", "--host", hostName},
        dir);
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    std::string cert, key;
    ASSERT_TRUE(host::LocalContentHost::makeCertificate(cert, key));
    ASSERT_TRUE(host::Files::writeText(dir + "/cert.pem", cert));
    ASSERT_TRUE(host::Files::writeText(dir + "/key.pem", key));
    ::chmod((dir + "/key.pem").c_str(), 0600);
    ASSERT_TRUE(host::Files::createFolders(dir + "/nginx"));
    ASSERT_TRUE(host::Files::writeText(dir + "/nginx/nginx.conf", nginxConfig(dir, listener.port)));

    int log = ::open((dir + "/nginx/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t nginx = programs::spawnExecutable(
        kNginx, {"-e", dir + "/nginx/error.log", "-p", dir + "/nginx/", "-c", dir + "/nginx/nginx.conf"}, log, log,
        {"NGINX=" + std::to_string(listener.fd) + ";"});
    ::close(log);
    listener.close();  // nginx has its own copy
    ASSERT_GT(nginx, 0);

    programs::Output game = programs::run(
        "ashgrove", {"--headless", "--frames", "2000", "--data-dir", dir + "/data", "--content-host", hostName,
                     "--ca-file", dir + "/cert.pem"},
        dir);
    ::kill(nginx, SIGQUIT);  // a graceful stop
    int nginxExit = programs::waitFor(nginx);
    std::string context = "game log:\n" + host::Files::readText(dir + "/data/ashgrove.log").value_or("") +
                          "game stderr:\n" + game.err + "nginx error log:\n" +
                          host::Files::readText(dir + "/nginx/error.log").value_or("") +
                          host::Files::readText(dir + "/nginx/stderr.txt").value_or("");
    EXPECT_EQ(game.exitCode, 0) << context;
    EXPECT_EQ(programs::firstLine(game.out),
              "ashgrove: reached the main menu; 2000 frames, headless (--headless); 0 errors, 0 warnings; "
              "the log is in " + dir + "/data/ashgrove.log")
        << context;
    EXPECT_EQ(nginxExit, 0) << context;
    // The start-up packages came from nginx, byte for byte.
    for (const char* file : {"andr_demo_map.zip", "andr_demo_lighting.zip", "andr_demo_start.zip"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(host::Files::isFile(dir + "/data/Bundles/" + file));
        EXPECT_EQ(host::md5OfFile(dir + "/data/Bundles/" + file), host::md5OfFile(dir + "/served/" + file));
    }
    std::string access = host::Files::readText(dir + "/nginx/access.log").value_or("");
    EXPECT_NE(access.find("\"GET /ashgrove.xml HTTP/1.1\" 200"), std::string::npos) << access;
}
