#include "app/GameOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/ProjectConfig.h"
#include "host/content/AdsSdk.h"
#include "host/net/Http.h"
#include "host/net/Uri.h"

namespace gameoptions {

int parse(int argc, char** argv, int i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "ashgrove: %s needs a value\n", a.c_str());
            return false;
        }
        out = argv[i + 1];
        return true;
    };
    std::string v;
    if (a == "--content-host") {
        if (!value(v)) return -1;
        host::Uri u = host::Uri::parse("https://" + v + "/");
        if (!u.isAbsolute()) {
            std::fprintf(stderr, "ashgrove: bad content host %s\n", v.c_str());
            return -1;
        }
        Constants::contentHost = v;
        host::HttpSettings s = host::Http::settings();
        s.allowedHosts = {u.host()};
        host::Http::setSettings(s);
        return 2;
    }
    if (a == "--ca-file") {
        if (!value(v)) return -1;
        host::HttpSettings s = host::Http::settings();
        s.caFile = v;
        host::Http::setSettings(s);
        return 2;
    }
    if (a.rfind("--ads=", 0) == 0) {
        std::string mode = a.substr(6);
        host::AdsBehaviour b = host::AdsSdk::behaviour();
        if (mode == "finished")
            b.rewardedOutcome = host::AdsVideoOutcome::Finished;
        else if (mode == "failed")
            b.rewardedOutcome = host::AdsVideoOutcome::Failed;
        else if (mode == "skipped")
            b.rewardedOutcome = host::AdsVideoOutcome::Skipped;
        else if (mode == "none")
            b.rewardedOutcome = host::AdsVideoOutcome::None;
        else {
            std::fprintf(stderr, "ashgrove: --ads takes finished, failed, skipped or none\n");
            return -1;
        }
        host::AdsSdk::setBehaviour(b);
        return 1;
    }
    if (a == "--ads-delay") {
        if (!value(v)) return -1;
        double d = std::atof(v.c_str());
        if (!(d >= 0 && d < 3600)) {
            std::fprintf(stderr, "ashgrove: bad --ads-delay %s\n", v.c_str());
            return -1;
        }
        host::AdsBehaviour b = host::AdsSdk::behaviour();
        b.videoSeconds = d;
        host::AdsSdk::setBehaviour(b);
        return 2;
    }
    return 0;
}

const char* usage() {
    return "[--content-host HOST[:PORT]] [--ca-file PEM] [--ads=finished|failed|skipped|none] [--ads-delay "
           "S]";
}

const char* bootScene() {
    return "MainMenu";
}

void waitForNetwork(int maxMs) {
    host::Http::waitForActivity(maxMs);
}

}  // namespace gameoptions
