/*
 * Hands https addresses to the desktop's browser through xdg-open. openURL first puts the address
 * through isValidAddress, then either logs it or, once setLaunchEnabled has set the process-wide
 * flag, launches it from a doubly forked child.
 */
#include "host/ui/Browser.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "host/core/Log.h"

namespace host {

namespace {
bool g_launch = false;
}

void Browser::setLaunchEnabled(bool on) {
    g_launch = on;
}

bool Browser::isValidAddress(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        // Compared as unsigned, UTF-8 bytes of 0x80 and up don't count as negative and fall under
        // the control-character test.
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    }
    return true;
}

bool Browser::openURL(std::string_view url) {
    if (!isValidAddress(url)) {
        Log::warning("OpenURL: refused " + std::string(url));
        return false;
    }
    std::string address(url);
    if (!g_launch) {
        Log::info("OpenURL: " + address);
        return true;
    }
    pid_t pid = fork();
    if (pid < 0) {
        Log::warning("OpenURL: could not start the browser");
        return false;
    }
    if (pid == 0) {
        // A second fork lets the browser outlive us without leaving a zombie behind.
        if (fork() == 0) {
            char* argv[] = {const_cast<char*>("xdg-open"), address.data(), nullptr};
            execvp("xdg-open", argv);
        }
        _exit(0);
    }
    int status = 0;
    // Returns quickly, since the first child exits right after its own fork.
    waitpid(pid, &status, 0);
    return true;
}

}  // namespace host
