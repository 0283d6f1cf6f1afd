// Particle systems: an emitter that spawns particles over time and in bursts from a shape, moves
// them under gravity and ages them, with size and colour over their life; and the renderer that
// draws them as camera-facing quads with its material, sorted with the other transparent things.
// Every world steps its systems once a frame after the update callbacks and delayed calls. Live
// particles over all systems are held within the quality level's budget, and settings that make
// no sense are clamped (with one warning per system), so no system can stall a frame or fill memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/render/Mesh.h"
#include "host/render/Renderer.h"

namespace host {

#define HOST_PARTICLE_SHAPE_(X) X(Point, 0) X(Sphere, 1) X(Cone, 2) X(Box, 3) X(Mesh, 4)
HOST_ENUM(ParticleShape, int32_t, HOST_PARTICLE_SHAPE_)
#define HOST_PARTICLE_SPACE_(X) X(Local, 0) X(World, 1)
HOST_ENUM(ParticleSpace, int32_t, HOST_PARTICLE_SPACE_)
// What a system does once it has finished playing and its last particle has died.
#define HOST_PARTICLE_STOP_(X) X(None, 0) X(Disable, 1) X(Destroy, 2)
HOST_ENUM(ParticleStopAction, int32_t, HOST_PARTICLE_STOP_)
#define HOST_PARTICLE_RENDER_MODE_(X) X(Billboard, 0) X(Stretch, 1)
HOST_ENUM(ParticleRenderMode, int32_t, HOST_PARTICLE_RENDER_MODE_)

// A value drawn uniformly from [min, max] for each new particle.
struct ParticleRange {
    HOST_STRUCT(ParticleRange)
    float min = 1, max = 1;
    ParticleRange() = default;
    ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    static void describe(StructBuilder<ParticleRange>& s);
};

struct ParticleBurst {
    HOST_STRUCT(ParticleBurst)
    float time = 0;     // [Units: s] into each cycle
    int32_t count = 1;  // particles at once
    static void describe(StructBuilder<ParticleBurst>& s);
};

// A multiplier over a particle's life (0 at birth, 1 at death), linear between keys; no keys: 1.
struct ParticleCurveKey {
    HOST_STRUCT(ParticleCurveKey)
    float time = 0;
    float value = 1;
    static void describe(StructBuilder<ParticleCurveKey>& s);
};

// A tint over a particle's life, linear between keys; no keys: white.
struct ParticleColorKey {
    HOST_STRUCT(ParticleColorKey)
    float time = 0;
    Color color = Color::white();
    static void describe(StructBuilder<ParticleColorKey>& s);
};

struct Particle {
    Vector3 position;  // in the system's simulation space
    Vector3 velocity;  // [Units: m/s] likewise
    float age = 0;     // [Units: s]
    float lifetime = 1;
    float size = 1;    // [Units: m] at birth
    float rotation = 0;  // [Units: degrees] about the view axis
    Color color = Color::white();
};

class ParticleSystem : public Component {
    HOST_COMPONENT(ParticleSystem, Component)
public:
    // Hard limits on settings; what lies outside them is clamped with one warning per system.
    static constexpr int kMaxParticlesLimit = 20000;  // per system
    static constexpr float kMaxRate = 5000;           // [Units: particles/s]
    static constexpr int kMaxBurst = 5000;            // particles in one burst
    static constexpr float kMaxLifetime = 600;        // [Units: s]
    static constexpr float kMaxSpeed = 1000;          // [Units: m/s]
    static constexpr float kMaxSize = 100;            // [Units: m]
    static constexpr float kMaxDuration = 3600;       // [Units: s]
    static constexpr float kBudgetShare = 0.5f;       // of the world's particle budget, at most, per system

    // ---- main ----
    float duration = 5;  // [Units: s] of one cycle
    bool looping = true;
    bool playOnAwake = true;
    ParticleRange startLifetime{5, 5};   // [Units: s]
    ParticleRange startSpeed{5, 5};      // [Units: m/s] along the shape's direction
    ParticleRange startSize{1, 1};       // [Units: m]
    ParticleRange startRotation{0, 0};   // [Units: degrees]
    Color startColor = Color::white();
    Color startColor2 = Color::white();  // each particle takes a random mix of the two
    float gravityModifier = 0;           // times the world's gravity, (0, -9.81, 0)
    float drag = 0;                      // [Units: 1/s] speed lost per second, as a share
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int32_t maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;

    // ---- emission ----
    float rateOverTime = 10;  // [Units: particles/s]
    std::vector<ParticleBurst> bursts;

    // ---- shape: where particles start and which way they go, in the object's space ----
    ParticleShape shapeType = ParticleShape::Cone;
    float radius = 1;                      // [Units: m] sphere, cone base
    float angle = 25;                      // [Units: degrees] of the cone's opening, from its axis (+z)
    Vector3 boxSize{1, 1, 1};              // [Units: m]
    std::shared_ptr<Mesh> shapeMesh;       // shared; particles leave its surface along its normals

    // ---- over lifetime ----
    std::vector<ParticleCurveKey> sizeOverLifetime;
    std::vector<ParticleColorKey> colorOverLifetime;

    // ---- control ----
    // Starts a new cycle, also on a playing system; its first bursts go out at the world's next
    // particle step (in this frame when called from an update), from where the object is then.
    void play();
    void stop() { stop(false); }  // no more emission; what flies lives out its life
    void stop(bool clear);        // with clear the particles go at once
    void pause();              // the system holds still until play()
    void clear();              // every particle goes
    void emit(int count);      // count particles now (within the limits), playing or not
    bool isPlaying() const { return m_rt.playing; }  // from play() until stopped or played out
    bool isEmitting() const { return m_rt.playing && !m_rt.paused && m_rt.emitting; }
    bool isPaused() const { return m_rt.paused; }
    bool isAlive() const { return m_rt.playing || !m_rt.particles.empty(); }
    float time() const { return m_rt.time; }  // [Units: s] into the current cycle
    int particleCount() const { return static_cast<int>(m_rt.particles.size()); }
    const std::vector<Particle>& particles() const { return m_rt.particles; }
    // The shape's mesh for this system and every system in its object's subtree.
    static void setShapeMeshInChildren(SceneObject& root, const std::shared_ptr<Mesh>& mesh);
    // World-space simulation for this system and every system in the subtree.
    static void setWorldSpaceInChildren(SceneObject& root);

    // A particle's size and colour at an age fraction, from the curves.
    float sizeAt(const Particle& p) const;
    Color colorAt(const Particle& p) const;

    void simulate(float dt);  // one step; the world calls it once a frame (tests may call it)

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(TypeBuilder<ParticleSystem>& t);

    // Live particles of every system of the current world, and its budget (the quality level's).
    static int liveParticles();
    static int budget();

private:
    void sanitize();  // clamps the settings, warning once
    void spawn(int count, const Matrix4x4& toSim);
    Vector3 shapePoint(Vector3& outDir);
    void finish();  // played out: the stop action
    float random01();
    void rebuildMeshShape();

    // What playing has made of the system: a copy (instantiate) starts afresh.
    struct Runtime {
        std::vector<Particle> particles;
        bool playing = false;
        bool paused = false;
        bool emitting = false;
        bool finishPending = false;  // stopped or played out: the stop action once the last particle dies
        bool startBursts = false;    // play() was called: the bursts at time 0 go out at the next step
        bool warned = false;
        float time = 0;
        float rateCarry = 0;  // fraction of a particle owed to the next step
        uint32_t seed = 1;
        // The shape mesh's triangles by area, for picking a point on its surface.
        const Mesh* shapeSource = nullptr;
        uint64_t shapeRevision = 0;
        std::vector<float> triangleAreas;  // running sum
        Runtime() = default;
        Runtime(const Runtime&) : Runtime() {}
        Runtime& operator=(const Runtime&) = delete;
    };
    Runtime m_rt;
};

// Draws its object's particle system: one quad per particle facing the camera (or stretched along
// its motion), with the first shared material. Shaders named "Ashgrove/Particles Additive" add light;
// every other shader blends by alpha. Particles neither cast nor receive shadows.
class ParticleSystemRenderer : public Renderer {
    HOST_COMPONENT(ParticleSystemRenderer, Renderer)
public:
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2;     // Stretch: a quad's length in sizes
    float velocityScale = 0;   // Stretch: extra length per unit of speed [Units: s]
    bool sortByDistance = true;  // back to front from the camera

    ParticleSystemRenderer();
    ParticleSystemRenderer(const ParticleSystemRenderer& other);

    Bounds bounds() const override;  // of the live particles, in world space
    // The quads of the live particles for a camera at `eye`, rebuilt once per `stamp`; null when
    // there is nothing to draw. `outModel` places the mesh in the world.
    const Mesh* buildMesh(Vector3 eye, uint64_t stamp, Matrix4x4& outModel);
    static void describe(TypeBuilder<ParticleSystemRenderer>& t);

private:
    std::shared_ptr<Mesh> m_mesh;  // owned; rebuilt from the particles
    uint64_t m_stamp = 0;
    std::vector<int> m_order;
};

}  // namespace host
