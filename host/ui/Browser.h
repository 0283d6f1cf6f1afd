// Opening a web address in the system browser: https addresses only, started with xdg-open and
// no shell. Runs without a window only log the address.
#pragma once

#include <string_view>

namespace host {

class Browser {
public:
    static bool openURL(std::string_view url);  // false (warned) for anything but a plain https address
    static void setLaunchEnabled(bool on);      // the windowed game turns it on; off by default
    static bool isValidAddress(std::string_view url);
};

}  // namespace host
