// Textures the host makes itself, by name, for content that has no picture files: the particle
// sprites "ParticleSoft", "ParticleSpark", "ParticleSmoke", "ParticleFlame", "ParticleDrop" and
// "ParticleShard" (white, their shape in alpha, tinted by the particles' colour) and "Cracks", the
// crack overlay's lines. Each is made once and shared.
#pragma once

#include <memory>
#include <string_view>

#include "host/render/Texture2D.h"

namespace host {

std::shared_ptr<Texture2D> builtinTexture(std::string_view name);  // null for a name it does not make

}  // namespace host
