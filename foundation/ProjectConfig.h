// The project's configuration: which project this build is, the world list's file name, the
// module scenes every map loads, the content host setting and the script archive folder.
#pragma once

#include <array>
#include <string>

enum class ProjectName { Ashgrove = 2, TestAllFeatures = 5 };

struct CurrentProjectName {
    static constexpr ProjectName current = ProjectName::Ashgrove;
    static constexpr const char* xmlName = "ashgrove.xml";
};

struct Constants {
    static constexpr const char* url_prefix = "https://";
    static std::string maps_file() { return CurrentProjectName::xmlName; }
    static std::string contentHost;  // a setting: host[:port] of the content host
    // A setting: the entries (maps and packages) one world list may hold. A longer list is
    // refused before it is cached, as a malformed one is. [Limit: >= 1]
    static size_t maxListEntries;
};

struct CurrentProjectModules {
    static constexpr std::array<const char*, 24> requiredModules = {"BaseGame",
                                                                    "Module_Zombies",
                                                                    "Module_TouchInput",
                                                                    "Module_Dialogue",
                                                                    "Module_Billboards",
                                                                    "Module_Menu",
                                                                    "Module_LoadingScreen",
                                                                    "Module_Shop",
                                                                    "Module_UI_Help",
                                                                    "Module_LevelSelect",
                                                                    "Module_Options",
                                                                    "Module_UI_Inventory",
                                                                    "Module_UI_Workbench",
                                                                    "Module_MessageBox",
                                                                    "Module_EnterTextBox",
                                                                    "Module_Birds",
                                                                    "Module_Level",
                                                                    "Module_Animal_Wolf",
                                                                    "Module_Animal_Spider",
                                                                    "Module_Animal_Rabbit",
                                                                    "Module_Animal_Tiger",
                                                                    "Module_UI_Mission",
                                                                    "Module_Weather",
                                                                    "Module_GDPR_Caution"};
};

struct BundlesConfig {
    static std::string tgPath;  // target folder of built script archives
};
