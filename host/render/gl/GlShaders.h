// The GLSL 3.30 programs of the back end: scene programs a material's shader names, the sky, passes
// over a camera's picture, the interface and the debug lines. A scene program that fails to compile
// is logged once and drawn with the fallback program instead; a pass that fails is skipped.
#pragma once

#include <string>

#include "host/render/RenderFrame.h"

namespace host::gl {

enum class InternalProgram : uint8_t { Ui, Debug, ShadowDepth, Count };

struct ProgramSource {
    std::string vertex;
    std::string fragment;
};

ProgramSource sceneProgramSource(ProgramId id);
ProgramSource internalProgramSource(InternalProgram id);
const char* programName(ProgramId id);
// Whether the back end sets this uniform itself: one declared in front of a registered scene
// program's or a screen pass's body (the parameters of materials and passes are the others).
bool isSharedUniform(std::string_view name);
// A registered scene program: its fragment body after the declarations scene programs share.
ProgramSource registeredSceneProgramSource(const std::string& fragmentBody);
// A screen pass's program: its fragment body after the declarations every pass shares.
ProgramSource screenPassSource(const std::string& fragmentBody);

// For tests: back ends made from now on fail to make their shadow maps (as without depth textures).
void failShadowMapsForTests(bool fail);
bool shadowMapsFailForTests();

// For tests and shader work: back ends made from now on compile this source for the program.
void replaceProgramSource(ProgramId id, ProgramSource source);
void restoreProgramSources();

}  // namespace host::gl
