// A world drawn headless into small pictures, and pixel checks with tolerances.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"

struct RenderFixture : ::testing::Test {
    host::World world;

    explicit RenderFixture(int width = 64, int height = 64) {
        host::Screen::setSize(width, height);
        host::RenderSystem::attach(host::RenderBackends::createHeadless(), false);
    }

    bool expectGl() const {  // the suite runs where Mesa is installed: a null back end is a failure
        host::RenderBackend* b = host::RenderSystem::backend();
        return b && !b->isNull();
    }
    static bool onOsMesa() {
        const char* v = std::getenv("ASHGROVE_GL");
        return v && std::string(v) == "osmesa";
    }

    host::Camera& camera(host::Vector3 position, host::Vector3 lookAt = {0, 0, 0}) {
        host::SceneObject* o = world.createObject("Camera");
        o->setTag("MainCamera");
        o->transform().setPosition(position);
        o->transform().lookAt(lookAt);
        return o->addComponent<host::Camera>();
    }

    host::RgbaImage draw() {
        host::RgbaImage img;
        EXPECT_TRUE(host::RenderSystem::capture(img));
        return img;
    }
};

// The index of the graphics quality level of that name.
inline int qualityLevel(const char* name) {
    const auto& n = host::QualitySettings::names();
    return int(std::find(n.begin(), n.end(), name) - n.begin());
}

// Whether a pixel is within `tol` (0..255 per channel) of a colour.
inline ::testing::AssertionResult near(host::Color32 got, host::Color want, int tol = 6) {
    host::Color32 w = host::Color32::fromColor(want);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, w.r) <= tol && d(got.g, w.g) <= tol && d(got.b, w.b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                         << ") is not within " << tol << " of (" << int(w.r) << ", " << int(w.g)
                                         << ", " << int(w.b) << ")";
}

#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"

// A square of side `size` in the z = 0 plane facing -z, uv 0..1 from its bottom-left.
inline std::shared_ptr<host::Mesh> facingQuad(float size = 1.0f) {
    float h = size * 0.5f;
    auto m = host::Mesh::create("quad");
    m->setVertices({{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}});
    m->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    m->setUV(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->setTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

inline host::SceneObject* meshObject(host::World& w, std::shared_ptr<host::Mesh> mesh,
                                     std::shared_ptr<host::Material> mat, host::Vector3 position,
                                     const char* name = "Shape") {
    host::SceneObject* o = w.createObject(name);
    o->transform().setPosition(position);
    o->addComponent<host::MeshFilter>().setSharedMesh(std::move(mesh));
    o->addComponent<host::MeshRenderer>().setSharedMaterial(std::move(mat));
    return o;
}

inline std::shared_ptr<host::Material> colored(host::Color c, const char* shader = "Standard") {
    auto m = host::Material::create(shader);
    m->setColor(c);
    return m;
}

// A white sun shining along +z, so faces looking at a camera on -z are fully lit.
inline host::Light& sunAlongZ(host::World& w) {
    host::SceneObject* o = w.createObject("Sun");
    return o->addComponent<host::Light>();
}
