/*
 * Script packaging calls that do no work: the counts come back as 0, and only the target directory
 * is read from real settings.
 */
#include "script_library/deploy/ScriptsDeployer.h"

#include "foundation/ProjectConfig.h"

namespace SVM {

int ScriptsDeployer::BuildScriptBundles_Scripts(int& total) {
    total = 0;
    return 0;
}

int ScriptsDeployer::deployScript(const std::string&, const std::vector<std::string>&) {
    return 0;
}

void ScriptsDeployer::checkRead(const std::string&) {}

void ScriptsDeployer::buildChecksums() {}

const std::string& ScriptsDeployer::targetDirectory() {
    return BundlesConfig::tgPath;
}

}  // namespace SVM
