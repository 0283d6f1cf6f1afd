#include "foundation/ProjectConfig.h"

std::string Constants::contentHost = "content.ashgrove.invalid";
std::string BundlesConfig::tgPath;
