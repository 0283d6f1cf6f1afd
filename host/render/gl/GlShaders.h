// The GLSL 3.30 programs of the back end: scene programs a material's shader names, the sky, the
// interface and the debug lines. A program that fails to compile is logged once and drawn with
// the fallback program instead.
#pragma once

#include <string>

#include "host/render/RenderFrame.h"

namespace host::gl {

enum class InternalProgram : uint8_t { Ui, Debug, Count };

struct ProgramSource {
    std::string vertex;
    std::string fragment;
};

ProgramSource sceneProgramSource(ProgramId id);
ProgramSource internalProgramSource(InternalProgram id);
const char* programName(ProgramId id);

// For tests and shader work: back ends made from now on compile this source for the program.
void replaceProgramSource(ProgramId id, ProgramSource source);
void restoreProgramSources();

}  // namespace host::gl
