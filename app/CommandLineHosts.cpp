// The command line's host-and-port options: kept apart, as they read addresses with the host's
// URI parser (the network part), which not every program links.
#include "app/CommandLine.h"
#include "host/net/Uri.h"

namespace cli {

bool isHostAndPort(const std::string& text) {
    host::Uri u = host::Uri::parse("https://" + text + "/");
    return !text.empty() && u.isAbsolute() && !u.host().empty() && u.absolutePath() == "/";
}

Apply hostAndPort(std::string& out) {
    return [&out](const std::string& v) {
        if (!isHostAndPort(v)) return std::string("HOST[:PORT]");
        out = v;
        return std::string();
    };
}

}  // namespace cli
