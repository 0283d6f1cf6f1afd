// Pictures the suites keep under the build folder (artefacts/) for a person to look at, and the
// one check they share: a picture with content has edges.
#pragma once

#include <cstdlib>
#include <string>

#include "host/core/Files.h"
#include "host/render/RenderSystem.h"

// The path for a kept picture; the folder is made on first use.
inline std::string artefact(const std::string& name) {
    std::string dir = ASHGROVE_ARTEFACT_DIR;
    host::Files::createFolders(dir);
    return host::Files::join(dir, name);
}

// How many pixels differ clearly from their right neighbour: text, frames and shapes make edges.
inline int edges(const host::RgbaImage& img) {
    int n = 0;
    for (int y = 0; y < img.height; y += 2)
        for (int x = 0; x + 1 < img.width; x += 2) {
            host::Color32 a = img.pixel(x, y), b = img.pixel(x + 1, y);
            if (std::abs(int(a.r) - b.r) + std::abs(int(a.g) - b.g) + std::abs(int(a.b) - b.b) > 60) ++n;
        }
    return n;
}
