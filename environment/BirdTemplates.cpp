// The templates the flock loads by name: one bird of each kind, plain or "HQ" with a head and a tail,
// and the feather puff of a shot bird. Stand-ins of our own: spheres and boxes of the kind's colours,
// the bird animator controller, the synthesized songs and wing beats, and a particle puff.
#include <array>
#include <string>

#include "environment/ZirkBird.h"
#include "host/anim/Animator.h"
#include "host/anim/AnimatorController.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Resources.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/BuiltinTextures.h"
#include "host/render/Material.h"
#include "host/render/ParticleSystem.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// One row of the table below. The name doubles as the template name, and every body part and both
// colliders scale with size.
struct BirdKind {
    const char* name;
    Color body, breast;
    float size;  // [Units: m] body length
};

// The registered factories hold references to these rows, so the table must live as long as the
// program; a local copy would leave them dangling.
constexpr std::array<BirdKind, 7> kKinds{{
    {"Zirkrobin", {0.42f, 0.3f, 0.2f, 1}, {0.9f, 0.45f, 0.15f, 1}, 0.14f},
    {"ZirkblueJay", {0.25f, 0.42f, 0.85f, 1}, {0.9f, 0.92f, 0.95f, 1}, 0.16f},
    {"Zirkcardinal", {0.8f, 0.08f, 0.08f, 1}, {0.7f, 0.05f, 0.05f, 1}, 0.15f},
    {"Zirkchickadee", {0.45f, 0.45f, 0.45f, 1}, {0.92f, 0.9f, 0.85f, 1}, 0.11f},
    {"Zirksparrow", {0.5f, 0.38f, 0.26f, 1}, {0.75f, 0.7f, 0.6f, 1}, 0.12f},
    {"ZirkgoldFinch", {0.95f, 0.82f, 0.1f, 1}, {0.15f, 0.12f, 0.1f, 1}, 0.11f},
    {"Zirkcrow", {0.06f, 0.06f, 0.08f, 1}, {0.1f, 0.1f, 0.12f, 1}, 0.3f},
}};

// Builds one coloured piece of a bird. Position and scale are local to the parent, and each piece
// gets a material of its own, so colouring one does not tint another.
SceneObject* part(PrimitiveType type, const char* name, Transform& parent, Vector3 pos, Vector3 scale, Color c) {
    SceneObject* o = createPrimitive(type);
    o->setName(name);
    // Removed at once, so that only the colliders added to the root in makeBird() take part in
    // physics.
    if (Collider* col = o->getComponent<Collider>()) world().destroyNow(col);
    o->transform().setParent(&parent, false);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    if (MeshRenderer* r = o->getComponent<MeshRenderer>()) {
        auto m = Material::create("Standard");
        m->setColor(c);
        r->setSharedMaterial(m);
    }
    return o;
}

// Assembles a bird from its row, with lengths as multiples of size. For Zirkrobin, 0.14 long, the
// body centre lies 0.049 above the root and the body is 0.084 wide and 0.077 high. The root thus
// sits just below the body, at the level of the perch.
SceneObject* makeBird(const BirdKind& k, bool hq) {
    const bool isCrow = std::string_view(k.name) == "Zirkcrow";
    const float s = k.size;
    SceneObject* root = world().createObject(std::string(k.name) + (hq ? "HQ" : ""));
    root->setTag("Zirkbird");
    // A project without a "Bird" layer gives a negative index; the bird then stays on the layer it
    // was created with.
    if (int layer = LayerMask::nameToLayer("Bird"); layer >= 0) root->setLayer(layer);
    Transform& t = root->transform();
    part(PrimitiveType::Sphere, "Body", t, {0, s * 0.35f, 0}, Vector3{0.6f, 0.55f, 1} * s, k.body);
    part(PrimitiveType::Sphere, "Breast", t, {0, s * 0.3f, s * 0.15f}, Vector3{0.45f, 0.4f, 0.5f} * s, k.breast);
    if (hq) {
        part(PrimitiveType::Sphere, "Head", t, {0, s * 0.62f, s * 0.38f}, Vector3{0.4f, 0.4f, 0.4f} * s, k.body);
        part(PrimitiveType::Cube, "Beak", t, {0, s * 0.6f, s * 0.6f}, Vector3{0.08f, 0.06f, 0.16f} * s,
             {0.9f, 0.65f, 0.2f, 1});
        part(PrimitiveType::Cube, "Tail", t, {0, s * 0.38f, -s * 0.6f}, Vector3{0.3f, 0.05f, 0.45f} * s, k.body);
    }

    Rigidbody& rb = root->addComponent<Rigidbody>();
    rb.setUseGravity(false);
    // Kinematic and without gravity, the body stays where scripts put it instead of falling off
    // its perch.
    rb.setKinematic(true);
    rb.setMass(isCrow ? 1.5f : 1.0f);
    // Two colliders share the body's centre: a roomy trigger box and a smaller solid sphere. For
    // Zirkcrow, size 0.3, the box is 0.24 by 0.21 by 0.36 and the sphere's radius 0.09.
    BoxCollider& box = root->addComponent<BoxCollider>();
    box.setTrigger(true);
    box.setCenter({0, s * 0.35f, 0});
    box.setSize(Vector3{0.8f, 0.7f, 1.2f} * s);
    SphereCollider& solid = root->addComponent<SphereCollider>();
    solid.setCenter({0, s * 0.35f, 0});
    solid.setRadius(s * 0.3f);

    root->addComponent<Animator>().setController(AnimatorController::load("bird"));
    AudioSource& src = root->addComponent<AudioSource>();
    src.setPlayOnAwake(false);
    // Fully positional sound, so a bird is heard from where it sits and fades with distance.
    src.setSpatialBlend(1);
    ZirkBird& bird = root->addComponent<ZirkBird>();
    bird.song1 = AudioClip::load("bird_song_1");
    bird.song2 = AudioClip::load("bird_song_2");
    bird.flyAway1 = AudioClip::load("bird_fly_1");
    bird.flyAway2 = AudioClip::load("bird_fly_2");
    if (isCrow) {
        bird.fleeCrows = false;
        // The crow's wide trigger sits on a child object, which keeps it apart from the box on the
        // root. Its radius of 1.5 is fixed, five times the crow's length, and ZirkCrowProximity is
        // handed the collider directly.
        SceneObject* warn = world().createObject("CrowProximity");
        warn->transform().setParent(&t, false);
        SphereCollider& c = warn->addComponent<SphereCollider>();
        c.setTrigger(true);
        c.setRadius(1.5f);
        warn->addComponent<ZirkCrowProximity>().col = &c;
    }
    return root;
}

// A puff of feathers that drift down where the bird was hit; it plays each time it is shown.
SceneObject* makeFeathers() {
    SceneObject* root = world().createObject("featherEmitter");
    auto& ps = root->addComponent<ParticleSystem>();
    ps.looping = false;
    ps.duration = 0.1f;
    ps.rateOverTime = 0;
    // With no steady rate, this one burst of 14 at time zero is the whole puff.
    ps.bursts = {{0, 14}};
    ps.startLifetime = {2.5f, 4};
    ps.startSpeed = {0.6f, 1.8f};
    ps.startSize = {0.04f, 0.08f};
    ps.startRotation = {0, 360};
    ps.startColor = {0.93f, 0.91f, 0.87f, 1};
    ps.startColor2 = {0.7f, 0.66f, 0.6f, 1};
    ps.gravityModifier = 0.12f;
    ps.drag = 1.5f;
    ps.shapeType = ParticleShape::Sphere;
    ps.radius = 0.1f;
    // World space leaves the feathers where they were thrown, even if the emitter is moved
    // meanwhile.
    ps.simulationSpace = ParticleSpace::World;
    // Room for two full bursts: feathers live up to 4 seconds, so a replay can start while the
    // first 14 are still in the air.
    ps.maxParticles = 28;
    // Opaque for the first 80 percent of life, then fading out: a feather living 2.5 seconds
    // starts to fade at 2, one living 4 seconds at 3.2.
    ps.colorOverLifetime = {{0, Color::white()}, {0.8f, Color::white()}, {1, {1, 1, 1, 0}}};
    auto mat = Material::create("Ashgrove/Particles Blended");
    mat->setMainTexture(builtinTexture("ParticleShard"));
    root->addComponent<ParticleSystemRenderer>().setSharedMaterial(mat);
    return root;
}

// Registers during static initialisation, so the names are known without any call from elsewhere:
// seven kinds in two forms plus the feathers, 15 templates. The row is captured by reference
// because the table outlives the loop, hq by value because the loop variable does not.
const bool kRegistered = [] {
    for (const BirdKind& k : kKinds)
        for (bool hq : {false, true})
            Resources::registerTemplate(std::string(k.name) + (hq ? "HQ" : ""), [&k, hq](World&) { return makeBird(k, hq); });
    Resources::registerTemplate("featherEmitter", [](World&) { return makeFeathers(); });
    return true;
}();

}  // namespace
