/*
 * Defines the configuration's static settings and gives them their starting values.
 */
#include "foundation/ProjectConfig.h"

std::string Constants::contentHost = "content.ashgrove.invalid";
size_t Constants::maxListEntries = 10000;
std::string BundlesConfig::tgPath;
