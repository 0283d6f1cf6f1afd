// The game's own command-line settings: the content host, the authority it is trusted by, and
// what the ads stand-in answers.
#pragma once

namespace gameoptions {

// Reads the option at argv[i]; the number of arguments used, 0 when it is not one of these,
// -1 (reported) when its value is missing or bad.
int parse(int argc, char** argv, int i);
const char* usage();
const char* bootScene();         // the scene start-up begins in
void waitForNetwork(int maxMs);  // returns at once when nothing transfers

}  // namespace gameoptions
