// The developer-side builder of script packages. Scripts are packaged by the content pipeline,
// not by the game, so every operation here builds nothing.
#pragma once

#include <string>
#include <vector>

namespace SVM {

class ScriptsDeployer {
public:
    static int BuildScriptBundles_Scripts(int& total);  // total = 0; answers 0
    static int deployScript(const std::string& directory, const std::vector<std::string>& files);  // 0
    static void checkRead(const std::string& localPath);  // nothing
    static void buildChecksums();                         // nothing
    static const std::string& targetDirectory();          // the script package target path of the build settings
};

}  // namespace SVM
