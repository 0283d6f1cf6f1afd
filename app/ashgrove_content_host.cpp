// Developer tool: serves a folder over HTTPS on 127.0.0.1 with a certificate made for the run,
// until interrupted. The game trusts it through its CA file setting.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/core/Files.h"
#include "host/net/LocalContentHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, certDir, portFile;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "--cert-dir" && i + 1 < argc)
            certDir = argv[++i];
        else if (a == "--port-file" && i + 1 < argc)
            portFile = argv[++i];
        else if (folder.empty())
            folder = a;
        else {
            std::fprintf(stderr, "ashgrove-content-host: unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    if (folder.empty() || port < 0 || port > 65535) {
        std::fprintf(stderr,
                     "usage: ashgrove-content-host FOLDER [--port N] [--cert-dir DIR] [--port-file FILE]\n");
        return 2;
    }
    if (certDir.empty()) certDir = folder;
    host::LocalContentHost server;
    if (!server.start(folder, certDir, port)) return 1;
    if (!portFile.empty()) host::Files::writeText(portFile, std::to_string(server.port()));
    std::printf("Serving %s at %s (trust %s)\n", folder.c_str(), server.baseUrl().c_str(),
                server.caFile().c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) ::pause();
    server.stop();
    return 0;
}
