// Developer tool: serves a folder over HTTPS on 127.0.0.1 with a certificate made for the run,
// until interrupted. The game trusts it through its CA file setting.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "host/core/Files.h"
#include "host/net/LocalContentHost.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

// A private folder of our own for the run's certificate, never inside the served one.
std::string makeTempCertFolder() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "ashgrove-content-host-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return "";
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, certDir, portFile;
    int port = 0;
    cli::CommandLine cl(
        "ashgrove-content-host", "FOLDER",
        "Serves FOLDER over HTTPS on 127.0.0.1 until interrupted, with a certificate made for\n"
        "the run; the game trusts it with --ca-file DIR/content-host-ca.pem.");
    cl.addOperand("FOLDER", folder, true);
    cl.add({"--port", "N", "listens on port N; 0 (default) picks a free one", cli::integer(port, 0, 65535)});
    cl.add({"--cert-dir", "DIR",
            "writes content-host-ca.pem here (outside FOLDER; default a new temporary folder)",
            cli::text(certDir)});
    cl.add({"--port-file", "FILE", "writes the port listened on to FILE", cli::text(portFile)});
    cl.addLogLevel();
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);

    // Signals stay blocked (the server's threads inherit that) until the main thread waits for one.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, &previous);
    sigset_t waiting = previous;
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTERM);

    bool ownCertDir = certDir.empty();
    if (ownCertDir && (certDir = makeTempCertFolder()).empty()) {
        std::fprintf(stderr,
                     "ashgrove-content-host: could not make a temporary folder for the certificate\n");
        return 1;
    }
    auto cleanUp = [&] {
        std::error_code ec;
        if (ownCertDir) std::filesystem::remove_all(certDir, ec);
    };
    host::LocalContentHost server;
    if (!server.start(folder, certDir, port)) {
        cleanUp();
        return 1;
    }
    if (!portFile.empty() && !host::Files::writeText(portFile, std::to_string(server.port()))) {
        std::fprintf(stderr, "ashgrove-content-host: could not write %s\n", portFile.c_str());
        server.stop();
        cleanUp();
        return 1;
    }
    std::printf("Serving %s at %s (trust %s)\n", folder.c_str(), server.baseUrl().c_str(),
                server.caFile().c_str());
    std::fflush(stdout);
    while (!g_stop) sigsuspend(&waiting);
    server.stop();
    cleanUp();
    return 0;
}
