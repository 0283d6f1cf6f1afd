/*
 * Simulates particle effects and builds the quads that draw them. The first system to wake hooks
 * stepAll into its world's Animation phase, and from then on each active system is stepped there:
 * simulate ages and moves particles, spawn adds new ones and finish carries out the stop action.
 * ParticleWorld keeps the live count shared by the systems of a world, which spawn holds against
 * the quality budget. The renderer reads the particles of the system on its own object to compute
 * bounds and a mesh.
 */
#include "host/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/core/QualitySettings.h"
#include "host/core/WorldLocal.h"

namespace host {

HOST_REGISTER(ParticleSystem)
HOST_REGISTER(ParticleSystemRenderer)

namespace {

constexpr Vector3 kGravity{0, -9.81f, 0};

// The systems of one world, stepped together once a frame.
struct ParticleWorld {
    std::vector<Ref<ParticleSystem>> systems;  // weak, in the order they woke
    int live = 0;                              // particles alive over all of them
    // Set by the first system to wake, so stepAll is hooked once; a second hook would step the
    // systems twice a frame.
    bool hooked = false;
    uint32_t nextSeed = 0x9E3779B9u;
};

ParticleWorld& particleWorld() {
    return worldLocal<ParticleWorld>();
}

// Counts the live particles, steps the systems, then removes the references that have gone dead.
void stepAll() {
    ParticleWorld& pw = particleWorld();
    float dt = Time::deltaTime();
    std::vector<Ref<ParticleSystem>> systems = pw.systems;  // a system may destroy its object
    // Counting afresh before the steps keeps the budget right even if a system vanished without
    // giving its particles back. Disabled systems are not stepped, but their particles still
    // count.
    int live = 0;
    for (const Ref<ParticleSystem>& r : systems)
        if (ParticleSystem* s = r.get()) live += s->particleCount();
    pw.live = live;
    for (const Ref<ParticleSystem>& r : systems) {
        ParticleSystem* s = r.get();
        if (s && !s->isPendingDestroy() && s->isActiveAndEnabled()) s->simulate(dt);
    }
    auto& list = pw.systems;
    // Prunes the real list and not the copy, so systems that woke during the steps are kept.
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<ParticleSystem>& r) { return !r.get(); }),
               list.end());
}

// A non-finite value takes the fallback; a finite one is clamped into [lo, hi]. Reports a change.
bool clampSetting(float& v, float lo, float hi, float fallback) {
    float before = v;
    v = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    return !(v == before);  // NaN compares unequal, so it counts as changed
}

bool clampRange(ParticleRange& r, float lo, float hi, float fallback) {
    // The |= form evaluates both calls, so the second end is clamped even when the first has
    // already changed.
    bool changed = clampSetting(r.min, lo, hi, fallback);
    changed |= clampSetting(r.max, lo, hi, fallback);
    // A reversed range is put in order without being reported: 5 to 2 becomes 2 to 5.
    if (r.max < r.min) std::swap(r.min, r.max);
    return changed;
}

float lerpRange(const ParticleRange& r, float t) {
    return r.min + (r.max - r.min) * t;
}

}  // namespace

// ---- settings structs ----

void ParticleRange::describe(StructBuilder<ParticleRange>& s) {
    s.field("min", &ParticleRange::min).field("max", &ParticleRange::max);
}

void ParticleBurst::describe(StructBuilder<ParticleBurst>& s) {
    s.field("time", &ParticleBurst::time).field("count", &ParticleBurst::count);
}

void ParticleCurveKey::describe(StructBuilder<ParticleCurveKey>& s) {
    s.field("time", &ParticleCurveKey::time).field("value", &ParticleCurveKey::value);
}

void ParticleColorKey::describe(StructBuilder<ParticleColorKey>& s) {
    s.field("time", &ParticleColorKey::time).field("color", &ParticleColorKey::color);
}

// ---- the system ----

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    // Lists settings only; the running state in m_rt is left out.
    t.field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startRotation", &ParticleSystem::startRotation)
        .field("startColor", &ParticleSystem::startColor)
        .field("startColor2", &ParticleSystem::startColor2)
        .field("gravityModifier", &ParticleSystem::gravityModifier)
        .field("drag", &ParticleSystem::drag)
        .field("simulationSpace", &ParticleSystem::simulationSpace)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("stopAction", &ParticleSystem::stopAction)
        .field("rateOverTime", &ParticleSystem::rateOverTime)
        .field("bursts", &ParticleSystem::bursts)
        .field("shapeType", &ParticleSystem::shapeType)
        .field("radius", &ParticleSystem::radius)
        .field("angle", &ParticleSystem::angle)
        .field("boxSize", &ParticleSystem::boxSize)
        .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    assetField(t, "shapeMesh", &ParticleSystem::shapeMesh);
}

void ParticleSystem::awake() {
    ParticleWorld& pw = particleWorld();
    if (!pw.hooked) {
        if (World* w = World::current()) w->addHook(Phase::Animation, [] { stepAll(); });
        pw.hooked = true;
    }
    // Each waking system moves the shared sequence on by one step, so seeds differ between systems
    // and depend only on the order of waking.
    m_rt.seed = pw.nextSeed = pw.nextSeed * 1664525u + 1013904223u;
    // Zero would stay zero through the shifts in random01, making each draw 0.
    if (m_rt.seed == 0) m_rt.seed = 1;
    pw.systems.emplace_back(this);
}

void ParticleSystem::onEnable() {
    // An effect that was disabled midway carries on when enabled again instead of restarting.
    if (playOnAwake && !m_rt.playing && m_rt.particles.empty()) play();
}

void ParticleSystem::onDisable() {
    // Lifts a pause, so the system moves again once it is enabled.
    m_rt.paused = false;
}

void ParticleSystem::onDestroy() {
    // Returns this system's particles to the shared live count.
    clear();
    m_rt.playing = false;
}

int ParticleSystem::liveParticles() {
    return particleWorld().live;
}

int ParticleSystem::budget() {
    return QualitySettings::levels()[size_t(QualitySettings::qualityLevel())].particleBudget;
}

// Restarts the clock and emission but leaves living particles in flight.
void ParticleSystem::play() {
    sanitize();
    m_rt.playing = true;
    m_rt.paused = false;
    m_rt.emitting = true;
    m_rt.startBursts = true;  // at the next step, from wherever the object has been put by then
    m_rt.time = 0;
    m_rt.rateCarry = 0;
}

void ParticleSystem::stop(bool clearParticles) {
    // Only a running system owes its stop action. The action waits for a step in simulate that
    // finds no particles left, so even stop(true) does not trigger it here.
    if (m_rt.playing) m_rt.finishPending = true;
    m_rt.playing = false;
    m_rt.paused = false;
    m_rt.emitting = false;
    if (clearParticles) clear();
}

void ParticleSystem::pause() {
    // Has no effect on a system that is not playing, so particles from a bare emit() keep moving.
    if (m_rt.playing) m_rt.paused = true;
}

void ParticleSystem::clear() {
    // The size must be read before the list is emptied, or the live count would keep these
    // particles.
    particleWorld().live -= int(m_rt.particles.size());
    m_rt.particles.clear();
}

// Works whether or not the system is playing. A negative count becomes 0, and spawn may cut the
// count further for lack of room.
void ParticleSystem::emit(int count) {
    sanitize();
    // Local particles keep the object's own coordinates, so they need no matrix; world particles
    // are placed once, at birth.
    Matrix4x4 toSim = simulationSpace == ParticleSpace::World ? transform().localToWorldMatrix() : Matrix4x4::identity();
    spawn(std::clamp(count, 0, kMaxBurst), toSim);
}

// The settings are fields that other code can write directly, so play, emit and each step clamp
// them again before use. The lower limits matter to later arithmetic.
void ParticleSystem::sanitize() {
    bool changed = false;
    // The minimum keeps duration above zero for the fmod that wraps the clock in simulate.
    changed |= clampSetting(duration, 0.01f, kMaxDuration, 5);
    changed |= clampRange(startLifetime, 0.001f, kMaxLifetime, 5);
    changed |= clampRange(startSpeed, -kMaxSpeed, kMaxSpeed, 5);
    changed |= clampRange(startSize, 0, kMaxSize, 1);
    changed |= clampRange(startRotation, -36000, 36000, 0);
    changed |= clampSetting(gravityModifier, -100, 100, 0);
    changed |= clampSetting(drag, 0, 1000, 0);
    changed |= clampSetting(rateOverTime, 0, kMaxRate, 10);
    changed |= clampSetting(radius, 0, 10000, 1);
    changed |= clampSetting(angle, 0, 90, 25);
    for (float* v : {&boxSize.x, &boxSize.y, &boxSize.z}) changed |= clampSetting(*v, 0, 10000, 1);
    int32_t maxBefore = maxParticles;
    maxParticles = std::clamp<int32_t>(maxParticles, 0, kMaxParticlesLimit);
    changed |= maxParticles != maxBefore;
    for (ParticleBurst& b : bursts) {
        changed |= clampSetting(b.time, 0, kMaxDuration, 0);
        int32_t c = std::clamp<int32_t>(b.count, 0, kMaxBurst);
        changed |= c != b.count;
        b.count = c;
    }
    for (ParticleCurveKey& k : sizeOverLifetime) {
        changed |= clampSetting(k.time, 0, 1, 0);
        changed |= clampSetting(k.value, 0, kMaxSize, 1);
    }
    for (ParticleColorKey& k : colorOverLifetime) changed |= clampSetting(k.time, 0, 1, 0);
    // One warning per system is enough; clamping goes on silently afterwards.
    if (changed && !m_rt.warned) {
        m_rt.warned = true;
        Log::warning("ParticleSystem '" + sceneObject().name() +
                     "': settings outside their limits were clamped (rate up to " + std::to_string(int(kMaxRate)) +
                     "/s, lifetime up to " + std::to_string(int(kMaxLifetime)) + " s, up to " +
                     std::to_string(kMaxParticlesLimit) + " particles; non-finite values take their defaults)");
    }
}

float ParticleSystem::random01() {
    // xorshift32: the system's own sequence, so effects never move the game's random draws.
    uint32_t x = m_rt.seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_rt.seed = x;
    // Uses the top 24 bits, which a float holds exactly. The largest value is 16777215 / 16777216,
    // so the result stays below 1.
    return float(x >> 8) * (1.0f / 16777216.0f);
}

// Stores running totals of triangle area, so that one random number can pick a triangle in
// proportion to its size. Triangles are numbered across the submeshes in order.
void ParticleSystem::rebuildMeshShape() {
    // Source and revision are recorded even for a null or empty mesh, so shapePoint does not
    // rebuild again until one of them changes.
    m_rt.shapeSource = shapeMesh.get();
    m_rt.shapeRevision = shapeMesh ? shapeMesh->revision() : 0;
    m_rt.triangleAreas.clear();
    if (!shapeMesh) return;
    const auto& v = shapeMesh->vertices();
    float sum = 0;
    for (int s = 0; s < shapeMesh->subMeshCount(); ++s) {
        const auto& tri = shapeMesh->submeshTriangles(s);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            int32_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
            float area = 0;
            if (a >= 0 && b >= 0 && c >= 0 && size_t(a) < v.size() && size_t(b) < v.size() && size_t(c) < v.size())
                area = Vector3::cross(v[size_t(b)] - v[size_t(a)], v[size_t(c)] - v[size_t(a)]).magnitude() * 0.5f;
            // An unusable triangle adds no area but still gets an entry, which keeps entry numbers
            // equal to triangle numbers.
            sum += std::isfinite(area) ? area : 0;
            m_rt.triangleAreas.push_back(sum);
        }
    }
}

// Returns a start point in the object's own space and writes the flight direction to dir. Cases
// that cannot produce a point break out to the fallback at the end.
Vector3 ParticleSystem::shapePoint(Vector3& dir) {
    auto randomDirection = [this] {
        // An even height and an even angle spread directions evenly over the sphere: z = 0.6 gives
        // a circle of radius 0.8. The max keeps rounding from putting a negative number under the
        // root.
        float z = random01() * 2 - 1, a = random01() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3{r * std::cos(a), r * std::sin(a), z};
    };
    switch (shapeType) {
        case ParticleShape::Sphere: {
            dir = randomDirection();
            // Volume grows with the cube of the radius, so the cube root spreads points evenly
            // inside: a draw of 0.125 lands at half the radius.
            return dir * (radius * std::cbrt(random01()));
        }
        case ParticleShape::Cone: {
            // A point on the base disc; the direction leans out from the axis as far as the point
            // lies from the centre, up to the opening angle at the rim.
            float a = random01() * 6.2831853f, t = std::sqrt(random01());
            Vector3 radial{std::cos(a), std::sin(a), 0};
            // The square root spreads points evenly over the disc: a draw of 0.25 gives t = 0.5
            // and, with an angle of 25, a lean of 12.5 degrees. With no radius the points
            // coincide, so the lean takes its own draw.
            float lean = angle * mathf::Deg2Rad * (radius > 0 ? t : random01());
            dir = Vector3{radial.x * std::sin(lean), radial.y * std::sin(lean), std::cos(lean)};
            return radial * (radius * t);
        }
        case ParticleShape::Box: {
            // Box particles share one direction, the object's z axis, and start around its centre:
            // a side of 2 covers -1 to 1.
            dir = {0, 0, 1};
            return {(random01() - 0.5f) * boxSize.x, (random01() - 0.5f) * boxSize.y, (random01() - 0.5f) * boxSize.z};
        }
        case ParticleShape::Mesh: {
            // A cheap comparison per particle; the area table is rebuilt only after the mesh was
            // swapped or edited.
            if (shapeMesh.get() != m_rt.shapeSource || (shapeMesh && shapeMesh->revision() != m_rt.shapeRevision))
                rebuildMeshShape();
            // With no surface to pick from, the particle starts at the origin in a random
            // direction.
            if (!shapeMesh || m_rt.triangleAreas.empty() || m_rt.triangleAreas.back() <= 0) break;
            // Areas of 1, 3 and 2 are stored as 1, 4 and 6. A pick of 3.5 finds 4 as the first
            // larger total, so triangle 1 is taken, which happens for half of the range.
            float pick = random01() * m_rt.triangleAreas.back();
            size_t t = size_t(std::upper_bound(m_rt.triangleAreas.begin(), m_rt.triangleAreas.end(), pick) -
                              m_rt.triangleAreas.begin());
            // Rounding can make the pick equal to the total, and the search would then end past
            // the last triangle.
            t = std::min(t, m_rt.triangleAreas.size() - 1);
            // Triangle t counted over the submeshes in order.
            size_t index = t * 3;
            const std::vector<int32_t>* tri = nullptr;
            // Walks from the overall number to a submesh. With submeshes of 2 and 3 triangles,
            // triangle 3 starts at index 9; subtracting 6 leaves 3, the second triangle of the
            // second submesh.
            for (int s = 0; s < shapeMesh->subMeshCount(); ++s) {
                const auto& list = shapeMesh->submeshTriangles(s);
                size_t n = list.size() / 3 * 3;
                if (index < n) {
                    tri = &list;
                    break;
                }
                index -= n;
            }
            if (!tri) break;
            const auto& v = shapeMesh->vertices();
            Vector3 a = v[size_t((*tri)[index])], b = v[size_t((*tri)[index + 1])], c = v[size_t((*tri)[index + 2])];
            float u = random01(), w = random01();
            // Folds the outer half of the unit square back into the triangle: 0.8 and 0.7 become
            // 0.2 and 0.3. Without it, points could land beyond the edge from b to c.
            if (u + w > 1) {
                u = 1 - u;
                w = 1 - w;
            }
            Vector3 n = Vector3::cross(b - a, c - a);
            // A tiny triangle has no reliable normal, so a random direction stands in.
            dir = n.sqrMagnitude() > 1e-12f ? n.normalized() : randomDirection();
            // Debris flies off all round the surface, mostly outwards.
            dir = (dir + randomDirection() * 0.6f).normalized();
            return a + (b - a) * u + (c - a) * w;
        }
        case ParticleShape::Point:
        default: break;
    }
    // Reached by the point shape and by mesh shapes that had nothing to offer.
    dir = randomDirection();
    return {0, 0, 0};
}

// Adds up to count new particles and silently drops what does not fit. The matrix is used only in
// world space.
void ParticleSystem::spawn(int count, const Matrix4x4& toSim) {
    ParticleWorld& pw = particleWorld();
    // No one system takes more than its share of the budget, so a downpour leaves room for a shot's flash.
    int own = int(m_rt.particles.size()), all = budget();
    // The tightest of three limits wins. With maxParticles at 100 and 90 alive, at most 10 are
    // added. The result can be negative after a limit was lowered, and the check below then adds
    // nothing.
    int room = std::min({maxParticles - own, all - pw.live, int(float(all) * kBudgetShare) - own});
    count = std::min(count, room);
    if (count <= 0) return;
    bool world = simulationSpace == ParticleSpace::World;
    m_rt.particles.reserve(m_rt.particles.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        Vector3 dir;
        Vector3 local = shapePoint(dir);
        Particle p;
        // The draws come from one sequence, so changing their order changes the look that a given
        // seed produces.
        p.lifetime = lerpRange(startLifetime, random01());
        float speed = lerpRange(startSpeed, random01());
        p.size = lerpRange(startSize, random01());
        p.rotation = lerpRange(startRotation, random01());
        p.color = Color::lerp(startColor, startColor2, random01());
        if (world) {
            p.position = toSim.multiplyPoint3x4(local);
            Vector3 d = toSim.multiplyVector(dir);
            // The direction is normalised after the transform, so the object's scale moves the
            // start point but not the speed. A matrix that flattens the direction leaves it as it
            // was.
            p.velocity = (d.sqrMagnitude() > 1e-12f ? d.normalized() : dir) * speed;
        } else {
            p.position = local;
            p.velocity = dir * speed;
        }
        m_rt.particles.push_back(p);
    }
    // Updated at once, so systems stepped later in the same frame see the smaller room.
    pw.live += count;
}

// Moves the old particles first, then emits, then checks for the end. New particles therefore
// start at age 0 and are drawn once where they were born.
void ParticleSystem::simulate(float dt) {
    // The negated test also turns away a NaN step.
    if (m_rt.paused || !(dt > 0)) return;
    sanitize();
    ParticleWorld& pw = particleWorld();
    // Age and move what lives.
    Vector3 g = kGravity * gravityModifier;
    // Gravity points down in the world, so for local particles it is turned into the object's
    // axes; otherwise a tilted object would make them fall sideways.
    if (simulationSpace == ParticleSpace::Local && gravityModifier != 0) g = transform().inverseTransformDirection(g);
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity. A drag of 20 would give -1, and the floor
    // of 0 stops the particle instead of reversing it.
    float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1;
    // Survivors slide forward within the same list; out cannot overtake i, so no unread particle
    // is overwritten and their order is kept.
    size_t out = 0;
    for (size_t i = 0; i < m_rt.particles.size(); ++i) {
        Particle p = m_rt.particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        // Velocity is updated before position, so the move already includes this step's gravity
        // and drag.
        p.velocity = (p.velocity + g * dt) * keep;
        p.position = p.position + p.velocity * dt;
        m_rt.particles[out++] = p;
    }
    // Needs the old size, so it comes before the resize.
    pw.live -= int(m_rt.particles.size() - out);
    m_rt.particles.resize(out);

    if (m_rt.playing && m_rt.emitting) {
        Matrix4x4 toSim =
            simulationSpace == ParticleSpace::World ? transform().localToWorldMatrix() : Matrix4x4::identity();
        if (m_rt.startBursts) {  // a cycle's first bursts, fresh: they do not age in the step they are born
            // Cleared before spawning, so the bursts go out once per play().
            m_rt.startBursts = false;
            for (const ParticleBurst& b : bursts)
                if (b.time <= 0) spawn(b.count, toSim);
        }
        float t0 = m_rt.time, t1 = m_rt.time + dt;
        // The rate, carried over between steps so low rates still emit.
        float owed = m_rt.rateCarry + rateOverTime * dt;
        // At a rate of 10 and steps of 0.016 s, 0.16 is owed per step. The seventh step reaches
        // 1.12, emits one particle and carries 0.12 on.
        int n = int(std::floor(owed));
        m_rt.rateCarry = owed - float(n);
        // Bursts in (t0, t1]; those at 0 went out in play() or go out as the next cycle begins.
        bool wrapped = t1 >= duration;
        // Leaving out t0 and including the end places a burst time that falls on a step boundary
        // in one step, not two.
        float end = std::min(t1, duration);
        int burst = 0;
        for (const ParticleBurst& b : bursts)
            if (b.time > t0 && b.time <= end) burst += b.count;
        // With a duration of 5 and t1 at 5.02, bursts up to 0.02 go out now. The clock then
        // restarts at 0.02, so the next step does not repeat them.
        if (wrapped && looping) {
            // The next cycle begins within this step: its first bursts go out now.
            float next = t1 - duration;
            for (const ParticleBurst& b : bursts)
                if (b.time <= next) burst += b.count;
        }
        // Rate and bursts go out in one call. What spawn turns away for lack of room is not owed
        // later.
        spawn(std::min(n + burst, kMaxBurst * 2), toSim);
        if (wrapped) {
            if (looping) {
                // The remainder keeps the clock below the duration even if one step spans several
                // cycles.
                m_rt.time = std::fmod(t1, duration);
            } else {
                // Emission is over but the system still counts as playing until its last particle
                // dies.
                m_rt.time = duration;
                m_rt.emitting = false;
            }
        } else {
            m_rt.time = t1;
        }
    }
    // The natural end of an effect; it joins the path that stop() prepares through finishPending.
    if (m_rt.playing && !m_rt.emitting && m_rt.particles.empty()) {
        m_rt.playing = false;
        m_rt.finishPending = true;
    }
    if (m_rt.finishPending && m_rt.particles.empty()) {
        // Cleared first so the action runs once. finish() comes last because it may disable or
        // destroy the object this system belongs to.
        m_rt.finishPending = false;
        finish();
    }
}

void ParticleSystem::finish() {
    switch (stopAction) {
        // The stop actions apply to the whole scene object, not to this component alone.
        case ParticleStopAction::Disable: sceneObject().setActive(false); break;
        case ParticleStopAction::Destroy: destroy(&sceneObject()); break;
        case ParticleStopAction::None: break;
    }
}

// Scales the start size by a curve over the particle's life, linear between keys and flat outside
// them. The keys must be in order of time, as they are not sorted here. With keys (0, 1) and (1,
// 0), a particle a quarter through its life has 0.75 of its size.
float ParticleSystem::sizeAt(const Particle& p) const {
    float s = p.size;
    if (sizeOverLifetime.empty()) return s;
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    const auto& k = sizeOverLifetime;
    if (t <= k.front().time) return s * k.front().value;
    for (size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time) {
            float span = k[i].time - k[i - 1].time;
            // The test keeps a zero span out of the division.
            float f = span > 0 ? (t - k[i - 1].time) / span : 1;
            return s * (k[i - 1].value + (k[i].value - k[i - 1].value) * f);
        }
    return s * k.back().value;
}

// Follows the same walk as sizeAt, but the curve's colour multiplies the start colour, so white
// keys leave it unchanged.
Color ParticleSystem::colorAt(const Particle& p) const {
    if (colorOverLifetime.empty()) return p.color;
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    const auto& k = colorOverLifetime;
    // Starts from the last key, which stands when the age lies beyond it.
    Color c = k.back().color;
    if (t <= k.front().time) {
        c = k.front().color;
    } else {
        for (size_t i = 1; i < k.size(); ++i)
            if (t <= k[i].time) {
                float span = k[i].time - k[i - 1].time;
                c = Color::lerp(k[i - 1].color, k[i].color, span > 0 ? (t - k[i - 1].time) / span : 1);
                break;
            }
    }
    return p.color * c;
}

void ParticleSystem::setShapeMeshInChildren(SceneObject& root, const std::shared_ptr<Mesh>& mesh) {
    for (ParticleSystem* s : root.getComponentsInChildren<ParticleSystem>(true)) {
        // The area table is not touched here; shapePoint notices the new mesh at the next spawn.
        s->shapeMesh = mesh;
        s->shapeType = ParticleShape::Mesh;
    }
}

void ParticleSystem::setWorldSpaceInChildren(SceneObject& root) {
    for (ParticleSystem* s : root.getComponentsInChildren<ParticleSystem>(true)) {
        // Without this test, particles already in world coordinates would be transformed a second
        // time.
        if (s->simulationSpace == ParticleSpace::World) continue;
        // What flies already goes on from where it is in the world.
        Matrix4x4 m = s->transform().localToWorldMatrix();
        // Position takes the full matrix and velocity only its rotation and scale, so the visible
        // motion continues without a jump. The space is switched afterwards.
        for (Particle& p : s->m_rt.particles) {
            p.position = m.multiplyPoint3x4(p.position);
            p.velocity = m.multiplyVector(p.velocity);
        }
        s->simulationSpace = ParticleSpace::World;
    }
}

// ---- the renderer ----

ParticleSystemRenderer::ParticleSystemRenderer() {
    setCastShadows(false);
    setReceiveShadows(false);
}

// The built mesh, draw order and stamp are not copied, so the copy builds its own mesh.
ParticleSystemRenderer::ParticleSystemRenderer(const ParticleSystemRenderer& other)
    : Renderer(other),
      renderMode(other.renderMode),
      lengthScale(other.lengthScale),
      velocityScale(other.velocityScale),
      sortByDistance(other.sortByDistance) {}

void ParticleSystemRenderer::describe(TypeBuilder<ParticleSystemRenderer>& t) {
    t.field("renderMode", &ParticleSystemRenderer::renderMode)
        .field("lengthScale", &ParticleSystemRenderer::lengthScale)
        .field("velocityScale", &ParticleSystemRenderer::velocityScale)
        .field("sortByDistance", &ParticleSystemRenderer::sortByDistance);
}

// Boxes the particle centres, then widens the box by the largest current size, because the mesh
// itself holds only centres.
Bounds ParticleSystemRenderer::bounds() const {
    const ParticleSystem* s = sceneObject().getComponent<ParticleSystem>();
    if (!s || s->particles().empty()) return pointBounds();
    Vector3 lo = s->particles()[0].position, hi = lo;
    float reach = 0;
    for (const Particle& p : s->particles()) {
        lo = Vector3::min(lo, p.position);
        hi = Vector3::max(hi, p.position);
        reach = std::max(reach, s->sizeAt(p));
    }
    if (renderMode == ParticleRenderMode::Stretch) reach *= std::max(1.0f, lengthScale);
    Bounds b;
    b.setMinMax(lo, hi);
    // Local centres are brought into the world before widening, so the margins below are not
    // scaled by the matrix.
    if (s->simulationSpace == ParticleSpace::Local) b = transformBounds(b, transform().localToWorldMatrix());
    // The added 0.01 keeps the box from being flat when the sizes are 0.
    b.expand(reach * 2 + 0.01f);
    if (renderMode == ParticleRenderMode::Stretch && velocityScale > 0) {
        float fastest = 0;
        // Stretched particles reach further the faster they fly, so the fastest one sets the extra
        // margin.
        for (const Particle& p : s->particles()) fastest = std::max(fastest, p.velocity.magnitude());
        b.expand(fastest * velocityScale * 2);
    }
    return b;
}

// Returns null when there is nothing to draw. Otherwise the mesh stays owned by this renderer and
// is refilled in place when the stamp changes.
const Mesh* ParticleSystemRenderer::buildMesh(Vector3 eye, uint64_t stamp, Matrix4x4& outModel) {
    const ParticleSystem* s = sceneObject().getComponent<ParticleSystem>();
    if (!s || s->particles().empty()) return nullptr;
    bool local = s->simulationSpace == ParticleSpace::Local;
    outModel = local ? transform().localToWorldMatrix() : Matrix4x4::identity();
    // outModel is already written at this point, so a cached return is complete. The eye is not
    // compared: a second call with the same stamp gets the order sorted for the first eye.
    if (m_mesh && m_stamp == stamp) return m_mesh.get();
    m_stamp = stamp;
    if (!m_mesh) m_mesh = Mesh::create(sceneObject().name() + " particles");

    const auto& ps = s->particles();
    m_order.resize(ps.size());
    for (size_t i = 0; i < ps.size(); ++i) m_order[i] = int(i);
    if (sortByDistance) {
        // The eye is moved into the particles' space, so the distances compare like with like.
        Vector3 e = local ? transform().inverseTransformPoint(eye) : eye;
        std::vector<float> dist(ps.size());
        for (size_t i = 0; i < ps.size(); ++i) dist[i] = (ps[i].position - e).sqrMagnitude();
        // Farthest first, so nearer particles blend over those behind them. Squared distance gives
        // the same order as distance, and the stable sort keeps ties from swapping.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) { return dist[size_t(a)] > dist[size_t(b)]; });
    }

    size_t n = ps.size() * 4;
    std::vector<Vector3> pos(n), corner(n);
    std::vector<Vector2> uv(n);
    std::vector<Color> col(n);
    std::vector<Vector4> extra(n);
    std::vector<int32_t> tri(ps.size() * 6);
    static const Vector2 kCorners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    static const Vector2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (size_t q = 0; q < ps.size(); ++q) {
        const Particle& p = ps[size_t(m_order[q])];
        float size = s->sizeAt(p);
        Color c = s->colorAt(p);
        float rot = p.rotation * mathf::Deg2Rad;
        for (size_t k = 0; k < 4; ++k) {
            size_t v = q * 4 + k;
            // The four vertices of a quad coincide at the particle's centre. What is needed to
            // spread them travels in the other channels.
            pos[v] = p.position;
            // The normal channel carries the corner's offset and the rotation in radians, so these
            // are not unit vectors.
            corner[v] = {kCorners[k].x, kCorners[k].y, rot};
            uv[v] = kUv[k];
            col[v] = c;
            // The tangent channel carries the velocity, with the size in w.
            extra[v] = {p.velocity.x, p.velocity.y, p.velocity.z, size};
        }
        int32_t b = int32_t(q * 4);
        int32_t* t = &tri[q * 6];
        // Two triangles share the diagonal: quad 2 starts at vertex 8 and uses 8, 9, 10 and 8, 10,
        // 11.
        t[0] = b, t[1] = b + 1, t[2] = b + 2, t[3] = b, t[4] = b + 2, t[5] = b + 3;
    }
    // Positions come first, because the calls below are checked against the new vertex count.
    m_mesh->setVertices(std::move(pos));
    m_mesh->setNormals(std::move(corner));
    m_mesh->setUV(0, std::move(uv));
    m_mesh->setColors(std::move(col));
    m_mesh->setTangents(std::move(extra));
    m_mesh->setTriangles(std::move(tri));
    return m_mesh.get();
}

}  // namespace host
