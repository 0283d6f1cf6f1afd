#include "items/StandInItem.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "characters/PlayerHands.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "items/ViewWeapon.h"
#include "procmesh/MeshData.h"

HOST_REGISTER(StandInItem)

using host::Color;
using host::Quaternion;
using host::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

// The palette of the stand-ins.
const Color kGunMetal{0.13f, 0.13f, 0.14f, 1}, kSteel{0.55f, 0.56f, 0.6f, 1}, kWood{0.46f, 0.29f, 0.15f, 1},
    kDarkWood{0.3f, 0.19f, 0.1f, 1}, kOlive{0.3f, 0.36f, 0.22f, 1}, kRed{0.78f, 0.12f, 0.1f, 1},
    kBlack{0.06f, 0.06f, 0.06f, 1}, kWhite{0.92f, 0.92f, 0.88f, 1}, kBrass{0.8f, 0.62f, 0.25f, 1},
    kRawMeat{0.75f, 0.25f, 0.25f, 1}, kCooked{0.5f, 0.27f, 0.12f, 1}, kGreen{0.25f, 0.55f, 0.2f, 1},
    kYellow{0.9f, 0.75f, 0.15f, 1}, kBlue{0.2f, 0.35f, 0.7f, 1}, kRubber{0.12f, 0.12f, 0.12f, 1},
    kBone{0.9f, 0.87f, 0.78f, 1}, kBread{0.82f, 0.6f, 0.3f, 1}, kTin{0.7f, 0.72f, 0.74f, 1};

// Boxes, tubes and balls laid out in the frame of the hand, one submesh per colour.
class Parts {
public:
    // Adds a box centred on `centre` and turned about that centre by `euler`, in degrees. The
    // builder appends to the shared point list, so the points from `first` on are the new ones and
    // earlier parts stay where they are.
    void box(Vector3 centre, Vector3 size, Color c, Vector3 euler = {}) {
        begin(c);
        size_t first = m_md.points.size();
        m_md.addRect3D(-size.x * 0.5f, -size.z * 0.5f, size.x, size.z, size.y);
        Quaternion q = Quaternion::euler(euler);
        // Taking off half the height first puts the box's middle at the origin, so the turn is
        // about the middle and not about the base.
        for (size_t i = first; i < m_md.points.size(); ++i)
            m_md.points[i] = centre + q * (m_md.points[i] - Vector3{0, size.y * 0.5f, 0});
    }

    // A closed tube of `sides` faces from `a` to `b`.
    void tube(Vector3 a, Vector3 b, float radius, Color c, int sides = 10) {
        begin(c);
        Vector3 axis = (b - a).normalized();
        // A cross product with a nearly parallel vector is close to zero and has no usable
        // direction, so a tube within about 26 degrees of vertical is measured against right
        // instead of up.
        Vector3 u = Vector3::cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
        Vector3 v = Vector3::cross(axis, u);
        // One entry more than there are sides: the last repeats the first, so face i can read i +
        // 1 without wrapping round. With 10 sides the entries are 36 degrees apart.
        std::vector<Vector3> ring(size_t(sides) + 1);
        for (int i = 0; i <= sides; ++i) {
            float t = 2 * kPi * float(i) / float(sides);
            ring[size_t(i)] = (u * std::cos(t) + v * std::sin(t)) * radius;
        }
        for (int i = 0; i < sides; ++i) {
            const Vector3 r0 = ring[size_t(i)], r1 = ring[size_t(i) + 1];
            // r0 + r1 points from the axis through the middle of the face, which is the outward
            // side that quad needs. The two triangles after it close the ends as fans round `a`
            // and `b`.
            quad(a + r0, a + r1, b + r1, b + r0, r0 + r1);
            tri(a, a + r1, a + r0, -axis);
            tri(b, b + r0, b + r1, axis);
        }
    }

    // A ball of `rings` bands, squashed by `scale`.
    void ball(Vector3 centre, float radius, Color c, Vector3 scale = Vector3::one(), int rings = 6) {
        begin(c);
        const int sides = 2 * rings;
        // Offset from the centre of grid corner (i, j): i runs from the bottom pole to the top
        // one, j once round. With 6 rings there are 12 sides, and both steps are 30 degrees.
        auto at = [&](int i, int j) {
            float lat = kPi * (float(i) / float(rings) - 0.5f), lon = 2 * kPi * float(j) / float(sides);
            Vector3 d{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            return Vector3::scale(d, scale) * radius;
        };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sides; ++j) {
                Vector3 p00 = at(i, j), p01 = at(i, j + 1), p10 = at(i + 1, j), p11 = at(i + 1, j + 1);
                // The corners are offsets from the centre, so their sum points outwards through
                // the patch, also when the ball is squashed.
                Vector3 out = p00 + p01 + p10 + p11;
                // At the bottom pole p00 and p01 are the same point, and at the top pole p10 and
                // p11 are, so those bands take one triangle per side where a quad would have a
                // side of no length.
                if (i == 0)
                    tri(centre + p00, centre + p10, centre + p11, out);
                else if (i == rings - 1)
                    tri(centre + p00, centre + p10, centre + p01, out);
                else
                    quad(centre + p00, centre + p01, centre + p11, centre + p10, out);
            }
    }

    // makeModel asks this of the clip, so that a kind without a magazine gets no clip mesh and
    // buildOn adds no child for it.
    bool empty() const { return m_md.points.empty(); }

    // The mesh in item space (`held` turns the hand's frame into it), and one material per colour.
    std::shared_ptr<host::Mesh> build(const std::string& name, Quaternion held,
                                      std::vector<std::shared_ptr<host::Material>>& materials, host::Bounds& bounds,
                                      bool& anyBounds) {
        // Turns the stored points in place, so build is meant to run once per Parts; a second call
        // would turn them again. `bounds` and `anyBounds` are passed on from body to clip, so one
        // box grows round both.
        for (Vector3& p : m_md.points) {
            p = held * p;
            // The first point seeds the bounds, which keeps the origin out of them unless the
            // shape reaches it.
            if (!anyBounds) bounds = host::Bounds(p, Vector3::zero());
            bounds.encapsulate(p);
            anyBounds = true;
        }
        // Materials are added in the order of m_colours, which is the order of the submeshes, so
        // material i belongs to submesh i. The number in the name is the index in the list,
        // starting at 0.
        for (const Color& c : m_colours) {
            std::shared_ptr<host::Material> m = host::Material::create();
            m->setName(name + "_" + std::to_string(materials.size()));
            m->setColor(c);
            materials.push_back(m);
        }
        return m_md.generateVelderMesh(name);
    }

private:
    // Selects the submesh for `c`, opening a new one for a colour not met before. Each shape calls
    // it before adding faces. The shovel shows the reuse: its wooden shaft opens submesh 0, the
    // steel blade 1, and the wooden handle goes back to 0.
    void begin(Color c) {
        for (size_t i = 0; i < m_colours.size(); ++i)
            if (m_colours[i] == c) {
                m_md.curSubmesh = int32_t(i);
                return;
            }
        // m_colours and the builder's material slots grow together, so that an index into one fits
        // the other.
        m_colours.push_back(c);
        m_md.mats.emplace_back();
        m_md.curSubmesh = int32_t(m_colours.size() - 1);
    }
    // Front faces turn towards `out`.
    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 out) {
        // The cross product is the normal given by the corner order; if it points away from `out`,
        // the reversed quad is added. Callers can therefore list corners in either direction round
        // the face.
        if (Vector3::dot(Vector3::cross(b - a, c - a), out) >= 0)
            m_md.addQuad(a, b, c, d);
        else
            m_md.addQuadInv(a, b, c, d);
    }
    // By index: the builder's own triangle call refuses edges as short as a small item's.
    void tri(Vector3 a, Vector3 b, Vector3 c, Vector3 out) {
        // Swapping two corners reverses the winding and so turns the face round.
        if (Vector3::dot(Vector3::cross(b - a, c - a), out) < 0) std::swap(b, c);
        // The index of the first new point has to be read before the insert. Points and uvs both
        // grow by three, which keeps them matched one to one, and no points are shared with
        // neighbouring triangles.
        int n = int(m_md.points.size());
        m_md.points.insert(m_md.points.end(), {a, b, c});
        m_md.uvs.insert(m_md.uvs.end(), {{0, 0}, {0, 1}, {1, 1}});
        m_md.addTri(n, n + 1, n + 2);
    }

    // Points are in the frame of the hand until build turns them into item space.
    procmesh::MeshData m_md;
    // The position of a colour here is its submesh number.
    std::vector<Color> m_colours;
};

// What one kind is made of: the body, the magazine and, for tools and blades, the striking point.
struct Layout {
    // The clip is kept apart from the body because buildOn gives it an object of its own.
    Parts body, clip;
    bool hasTip = false;
    // In the frame of the hand, and meaningful only while hasTip is set.
    Vector3 tip;
    void strikeAt(Vector3 p) {
        hasTip = true;
        tip = p;
    }
};

// ---- archetypes (the frame of the hand: x right, y up, z ahead; the grip at the origin) ----

void longGun(Layout& l, Color body, Color stock, float barrel, bool magazine, bool scope = false) {
    // The parts are cut to meet: the body spans z -0.08 to 0.28, the barrel starts at 0.28 and the
    // butt ends at -0.08. A `barrel` of 0.3 puts the muzzle at z 0.58. Moving the body means
    // moving its neighbours too.
    l.body.box({0, 0.06f, 0.1f}, {0.05f, 0.08f, 0.36f}, body);
    l.body.tube({0, 0.075f, 0.28f}, {0, 0.075f, 0.28f + barrel}, 0.013f, kGunMetal, 8);
    // A hair wider than the body, 0.052 against 0.05, so the side faces do not coincide where the
    // two overlap between z 0.26 and 0.28.
    l.body.box({0, 0.05f, 0.33f}, {0.052f, 0.05f, 0.14f}, stock);
    l.body.box({0, 0.035f, -0.2f}, {0.045f, 0.09f, 0.24f}, stock, {-6, 0, 0});
    l.body.box({0, -0.02f, 0}, {0.035f, 0.09f, 0.04f}, stock, {-15, 0, 0});
    if (scope) {
        l.body.tube({0, 0.14f, 0.02f}, {0, 0.14f, 0.24f}, 0.022f, kBlack, 10);
        // The mount starts at y 0.10, the top of the body, and ends at 0.13, inside the scope tube
        // whose underside is at 0.118.
        l.body.box({0, 0.115f, 0.13f}, {0.02f, 0.03f, 0.05f}, kBlack);
    }
    // The upper end reaches into the body, whose underside is at y 0.02, so the tilt opens no gap.
    if (magazine) l.clip.box({0, -0.03f, 0.14f}, {0.035f, 0.13f, 0.06f}, kBlack, {12, 0, 0});
}

// As with longGun the barrel starts where the body ends, here at z 0.21, while the thin stock runs
// 0.01 into the back of the body.
void smg(Layout& l, Color body, bool magazine) {
    l.body.box({0, 0.06f, 0.07f}, {0.05f, 0.08f, 0.28f}, body);
    l.body.tube({0, 0.075f, 0.21f}, {0, 0.075f, 0.33f}, 0.012f, kGunMetal, 8);
    l.body.box({0, 0.05f, -0.14f}, {0.02f, 0.03f, 0.16f}, kGunMetal);
    l.body.box({0, -0.02f, 0}, {0.035f, 0.09f, 0.04f}, body, {-12, 0, 0});
    if (magazine) l.clip.box({0, -0.05f, 0.12f}, {0.03f, 0.16f, 0.045f}, kBlack);
}

void pistol(Layout& l, Color body, bool magazine) {
    l.body.box({0, 0.075f, 0.05f}, {0.028f, 0.035f, 0.17f}, body);
    l.body.box({0, 0.05f, 0.04f}, {0.026f, 0.02f, 0.13f}, kGunMetal);
    l.body.box({0, 0.005f, -0.005f}, {0.028f, 0.09f, 0.035f}, kDarkWood, {-12, 0, 0});
    // Tilted like the grip and mostly below it, so just the foot of the magazine shows; the rest
    // of it is not modelled.
    if (magazine) l.clip.box({0, -0.045f, -0.01f}, {0.02f, 0.03f, 0.026f}, kBlack, {-12, 0, 0});
}

// The grips have fixed places under a tube centred at y 0.09, so a different `radius` changes how
// far they reach into it. No clip is made.
void launcher(Layout& l, Color tube, float radius) {
    l.body.tube({0, 0.09f, -0.45f}, {0, 0.09f, 0.6f}, radius, tube, 12);
    l.body.box({0, -0.01f, 0}, {0.035f, 0.1f, 0.04f}, kBlack, {-12, 0, 0});
    l.body.box({0, 0.02f, 0.25f}, {0.03f, 0.09f, 0.04f}, kBlack, {-12, 0, 0});
}

// Tools and blades stand up out of the fist: the handle along +y, the head at the top, a little ahead.
void shafted(Layout& l, float below, float above, float radius, Color handle) {
    // `below` and `above` are both given as positive distances from the fist.
    l.body.tube({0, -below, 0}, {0, above, 0}, radius, handle, 8);
}

void axe(Layout& l, Color head) {
    shafted(l, 0.15f, 0.5f, 0.018f, kWood);
    l.body.box({0, 0.45f, 0.07f}, {0.016f, 0.11f, 0.15f}, head);
    l.body.box({0, 0.45f, -0.03f}, {0.02f, 0.05f, 0.05f}, kSteel);
    // The head's edge is at z 0.145, so the striking point lies 0.005 ahead of it; hammer keeps
    // the same distance.
    l.strikeAt({0, 0.45f, 0.15f});
}

void hammer(Layout& l) {
    shafted(l, 0.1f, 0.27f, 0.015f, kWood);
    l.body.box({0, 0.27f, 0.02f}, {0.035f, 0.035f, 0.13f}, kSteel);
    l.strikeAt({0, 0.27f, 0.09f});
}

// The edge starts at y 0.045, just inside the guard, and the striking point is its far end: a
// `length` of 0.18 puts it at y 0.225.
void blade(Layout& l, float length, Color edge, Color grip) {
    l.body.box({0, -0.02f, 0}, {0.03f, 0.11f, 0.03f}, grip);
    l.body.box({0, 0.04f, 0}, {0.025f, 0.015f, 0.07f}, kGunMetal);
    l.body.box({0, 0.045f + length * 0.5f, 0.005f}, {0.006f, length, 0.035f}, edge);
    l.strikeAt({0, 0.045f + length, 0});
}

void bat(Layout& l, bool nails) {
    l.body.tube({0, -0.12f, 0}, {0, 0.2f, 0}, 0.02f, kWood, 8);
    l.body.tube({0, 0.2f, 0}, {0, 0.65f, 0}, 0.036f, kWood, 10);
    // Each box passes right through the head, which is 0.072 thick, and sticks out about 0.014 on
    // both sides, so four boxes look like eight nail ends. They sit at y 0.45 to 0.6, each turned
    // 45 degrees further.
    if (nails)
        for (int i = 0; i < 4; ++i) l.body.box({0, 0.45f + 0.05f * float(i), 0}, {0.1f, 0.006f, 0.006f}, kSteel, {0, 45.0f * float(i), 0});
    l.strikeAt({0, 0.6f, 0});
}

// `length` is the whole bar, of which 0.12 is below the fist: a length of 0.55 puts the top, and
// the striking point, at y 0.43.
void bar(Layout& l, float length, Color c, bool hook) {
    shafted(l, 0.12f, length - 0.12f, 0.014f, c);
    if (hook) l.body.box({0, length - 0.12f, 0.03f}, {0.02f, 0.02f, 0.08f}, c, {-20, 0, 0});
    l.strikeAt({0, length - 0.12f, 0});
}

void wrench(Layout& l) {
    l.body.box({0, 0.12f, 0}, {0.03f, 0.36f, 0.015f}, kSteel);
    l.body.box({0, 0.31f, 0}, {0.03f, 0.05f, 0.08f}, kSteel);
    l.strikeAt({0, 0.32f, 0});
}

void shovel(Layout& l) {
    shafted(l, 0.25f, 0.55f, 0.016f, kWood);
    // The blade's lower end overlaps the top of the shaft by about 0.02, which keeps them joined
    // despite the tilt.
    l.body.box({0, 0.65f, 0.02f}, {0.2f, 0.24f, 0.012f}, kSteel, {-10, 0, 0});
    l.body.box({0, -0.28f, 0}, {0.1f, 0.02f, 0.02f}, kWood);
    l.strikeAt({0, 0.75f, 0.03f});
}

// Sets no striking point, so grenades get no MeleePoint.
void grenade(Layout& l, Color shell, bool stick) {
    if (stick) {
        l.body.tube({0, -0.08f, 0}, {0, 0.12f, 0}, 0.012f, kWood, 8);
        l.body.tube({0, 0.12f, 0}, {0, 0.21f, 0}, 0.032f, shell, 10);
    } else {
        l.body.ball({0, 0.04f, 0.01f}, 0.035f, shell, {1, 1.25f, 1});
        l.body.box({0, 0.09f, 0.01f}, {0.018f, 0.025f, 0.018f}, kSteel);
        l.body.box({0.015f, 0.07f, 0.01f}, {0.006f, 0.05f, 0.014f}, kSteel, {0, 0, -15});
    }
}

void can(Layout& l, Color side, Color lid, float height = 0.1f, float radius = 0.038f) {
    l.body.tube({0, 0, 0.02f}, {0, height, 0.02f}, radius, side, 12);
    // The lid is a thin disc, slightly narrower than the can, standing on its top face; this
    // leaves a rim of the side colour.
    l.body.tube({0, height, 0.02f}, {0, height + 0.005f, 0.02f}, radius * 0.92f, lid, 12);
}

// A small thing held in front of the fist.
void lump(Layout& l, Vector3 size, Color c, Vector3 euler = {}) { l.body.box({0, size.y * 0.5f, 0.02f}, size, c, euler); }

// Fills an empty Layout for one kind. Kinds sharing a case look alike and differ just in their
// names. A new kind works without a case of its own, through the default at the end.
void layoutOf(ItemType t, Layout& l) {
    using I = ItemType;
    switch (t) {
        // Rifles and machine guns.
        case I::WP_AK47: case I::WP_ModernRussianAR: longGun(l, kGunMetal, kWood, 0.3f, true); break;
        case I::WP_AK47u: longGun(l, kGunMetal, kWood, 0.1f, true); break;
        case I::WP_M4A1: case I::WP_LE6920: case I::WP_G36C: case I::WP_ScarH: case I::WP_Galil_SR:
            longGun(l, kBlack, kGunMetal, 0.28f, true); break;
        case I::WP_STG44: case I::WP_RepeaterRifle: longGun(l, kGunMetal, kDarkWood, 0.3f, true); break;
        case I::WP_AWP_Sniper: longGun(l, kOlive, kOlive, 0.45f, true, true); break;
        case I::WP_M14_Sniper: case I::WP_SVD_Sniper: longGun(l, kGunMetal, kWood, 0.45f, true, true); break;
        case I::WP_DoubleShotgun:
            longGun(l, kGunMetal, kDarkWood, 0.0f, false);
            // Two barrels of radius 0.012 with centres 0.024 apart, so they touch along the
            // middle.
            l.body.tube({-0.012f, 0.075f, 0.28f}, {-0.012f, 0.075f, 0.72f}, 0.012f, kGunMetal, 8);
            l.body.tube({0.012f, 0.075f, 0.28f}, {0.012f, 0.075f, 0.72f}, 0.012f, kGunMetal, 8);
            // longGun was told to make no magazine, so this red box alone becomes the clip. It
            // shows 0.005 below the body.
            l.clip.box({0, 0.03f, 0.16f}, {0.04f, 0.03f, 0.05f}, kRed);
            break;
        case I::WP_Crossbow:
            l.body.box({0, 0.04f, 0.1f}, {0.05f, 0.05f, 0.55f}, kWood);
            l.body.box({0, 0.07f, 0.36f}, {0.6f, 0.025f, 0.03f}, kDarkWood, {0, 0, 0});
            l.body.box({0, 0.08f, 0.24f}, {0.56f, 0.004f, 0.004f}, kWhite, {0, 0, 0});
            l.body.box({0, -0.02f, 0}, {0.035f, 0.09f, 0.04f}, kDarkWood, {-15, 0, 0});
            break;
        case I::WP_Bazooka: case I::WP_Panzerschreck: launcher(l, kOlive, 0.045f); break;
        case I::WP_GrenadeLauncherDIY:
            launcher(l, kTin, 0.03f);
            l.body.box({0, 0.035f, -0.25f}, {0.045f, 0.09f, 0.24f}, kWood);
            break;
        case I::WP_SciFiGun: longGun(l, kBlue, kWhite, 0.2f, true); break;
        // Submachine guns.
        case I::WP_SMG: case I::WP_MG61: case I::WP_UMP45: case I::WP_M5K: case I::WP_PM40: case I::WP_MP40:
        case I::WP_Thompson: case I::WP_GermanCompactSMG: case I::WP_SubmachineGun:
            smg(l, kGunMetal, true); break;
        // Pistols.
        case I::WP_Makarov: case I::WP_Colt: case I::WP_Glock: case I::WP_LowPolyPistol: case I::WP_Pistol_1911:
            pistol(l, kGunMetal, true); break;
        case I::WP_SciFi_HandGun: pistol(l, kBlue, true); break;
        // Tools and blades.
        case I::WP_Fire_Axe: axe(l, kRed); break;
        case I::WP_Ice_Axe:
            shafted(l, 0.12f, 0.5f, 0.016f, kSteel);
            l.body.box({0, 0.47f, 0.06f}, {0.016f, 0.03f, 0.2f}, kGunMetal, {15, 0, 0});
            l.strikeAt({0, 0.45f, 0.16f});
            break;
        case I::WP_Hammer: hammer(l); break;
        case I::WP_Tanto_Knife: blade(l, 0.18f, kSteel, kBlack); break;
        case I::WP_BocoSword: blade(l, 0.6f, kSteel, kDarkWood); break;
        case I::WP_Shovel: shovel(l); break;
        case I::WP_BaseballBat_Simple: bat(l, false); break;
        case I::WP_BaseballBat_Nails: bat(l, true); break;
        case I::Crowbar: bar(l, 0.55f, kRed, true); break;
        case I::MetalPipe: bar(l, 0.7f, kSteel, false); break;
        case I::HeavyWrench: wrench(l); break;
        case I::Flashlight:
            l.body.tube({0, 0.02f, -0.06f}, {0, 0.02f, 0.14f}, 0.02f, kBlack, 10);
            l.body.tube({0, 0.02f, 0.14f}, {0, 0.02f, 0.18f}, 0.03f, kYellow, 10);
            break;
        // Grenades.
        case I::Grenade_Pineapple: case I::Grenade_Stun: grenade(l, kOlive, false); break;
        case I::Grenade_Smoke: case I::Grenade_Smoke_M18: grenade(l, kGunMetal, false); break;
        case I::Grenade_Stick: grenade(l, kOlive, true); break;
        // Ammunition.
        case I::Ammo_Pistol_9mm: lump(l, {0.06f, 0.04f, 0.08f}, kBrass); break;
        case I::Ammo_SMG: lump(l, {0.03f, 0.1f, 0.045f}, kBlack); break;
        case I::Ammo_Shotgun: lump(l, {0.07f, 0.04f, 0.09f}, kRed); break;
        case I::Ammo_Bolt:
            l.body.tube({0, 0.01f, -0.2f}, {0, 0.01f, 0.18f}, 0.005f, kWood, 6);
            // Turned 45 degrees about the shaft, so the square head stands on its edge like a
            // diamond.
            l.body.box({0, 0.01f, 0.2f}, {0.014f, 0.014f, 0.04f}, kSteel, {0, 0, 45});
            break;
        case I::Ammo_Rocket:
            l.body.tube({0, 0.04f, -0.2f}, {0, 0.04f, 0.2f}, 0.035f, kOlive, 10);
            l.body.ball({0, 0.04f, 0.24f}, 0.04f, kGunMetal, {1, 1, 1.6f});
            break;
        // Food and medicine.
        case I::Food_CampingBeans: can(l, kGreen, kTin); break;
        case I::Food_CanBeefStew: can(l, kRed, kTin); break;
        case I::Food_Bread: lump(l, {0.09f, 0.07f, 0.2f}, kBread); break;
        case I::Food_Sausage: l.body.tube({0, 0.02f, -0.06f}, {0, 0.02f, 0.09f}, 0.02f, kCooked, 8); break;
        case I::Food_Corn:
            // The scale narrows a ball of radius 0.1 to 0.03 across the cob, leaving it 0.2 tall
            // with its lower end at y 0.
            l.body.ball({0, 0.1f, 0.02f}, 0.1f, kYellow, {0.3f, 1, 0.3f});
            l.body.box({0, 0.06f, 0.035f}, {0.04f, 0.14f, 0.01f}, kGreen, {-10, 0, 0});
            break;
        case I::Meat_Raw: lump(l, {0.14f, 0.05f, 0.1f}, kRawMeat); break;
        case I::Meat_Cooked: lump(l, {0.14f, 0.05f, 0.1f}, kCooked); break;
        case I::Wing_Raw: lump(l, {0.1f, 0.03f, 0.05f}, kRawMeat, {0, 20, 0}); break;
        case I::Wing_Cooked: lump(l, {0.1f, 0.03f, 0.05f}, kCooked, {0, 20, 0}); break;
        case I::Medical_Bandage:
            l.body.tube({-0.04f, 0.04f, 0.02f}, {0.04f, 0.04f, 0.02f}, 0.035f, kWhite, 12);
            break;
        case I::Medical_Medkit:
            lump(l, {0.28f, 0.18f, 0.09f}, kWhite);
            // The case's near face is at z -0.025, and the two bars of the cross reach to -0.031,
            // so they stand out from it towards the holder.
            l.body.box({0, 0.09f, -0.026f}, {0.12f, 0.035f, 0.01f}, kRed);
            l.body.box({0, 0.09f, -0.026f}, {0.035f, 0.12f, 0.01f}, kRed);
            break;
        case I::Medical_Pills: can(l, kWhite, kRed, 0.09f, 0.025f); break;
        // Materials and parts.
        case I::Wood: lump(l, {0.1f, 0.1f, 0.6f}, kWood); break;
        // Four rings and therefore eight sides, for a coarser, more faceted look than the default
        // ball.
        case I::Stone: l.body.ball({0, 0.06f, 0.02f}, 0.08f, {0.5f, 0.5f, 0.48f, 1}, {1, 0.75f, 0.9f}, 4); break;
        case I::MetalSheet: lump(l, {0.5f, 0.02f, 0.5f}, kSteel); break;
        case I::Glass_Shards:
            // i - 1 gives -1, 0 and 1, which spreads the shards to x -0.03, 0 and 0.03 and leans
            // the outer two opposite ways.
            for (int i = 0; i < 3; ++i)
                l.body.box({0.03f * float(i - 1), 0.03f, 0.02f}, {0.03f, 0.06f, 0.004f}, {0.7f, 0.85f, 0.9f, 1},
                           {0, 30.0f * float(i), 15.0f * float(i - 1)});
            break;
        case I::Bone: l.body.tube({0, 0.02f, -0.1f}, {0, 0.02f, 0.1f}, 0.015f, kBone, 8); break;
        case I::PlantFibers: lump(l, {0.12f, 0.04f, 0.08f}, kGreen); break;
        case I::GunBarrel: l.body.tube({0, 0.02f, -0.2f}, {0, 0.02f, 0.2f}, 0.02f, kGunMetal, 8); break;
        case I::GunTriggerMechanism: lump(l, {0.04f, 0.06f, 0.08f}, kGunMetal); break;
        case I::Lens: l.body.tube({0, 0.03f, 0}, {0, 0.03f, 0.02f}, 0.03f, {0.6f, 0.8f, 0.95f, 1}, 12); break;
        case I::Glue: can(l, kYellow, kRed, 0.1f, 0.02f); break;
        case I::Battery: can(l, kBlack, kBrass, 0.06f, 0.015f); break;
        case I::ElectricMotor:
            l.body.tube({0, 0.07f, -0.08f}, {0, 0.07f, 0.1f}, 0.07f, kBlue, 12);
            l.body.tube({0, 0.07f, 0.1f}, {0, 0.07f, 0.16f}, 0.01f, kSteel, 6);
            break;
        case I::FuelCan:
            lump(l, {0.12f, 0.3f, 0.22f}, kRed);
            l.body.box({0, 0.33f, 0}, {0.03f, 0.03f, 0.14f}, kRed);
            break;
        // Lies across the hand along x; the centre is as high as the radius, so the tread touches
        // y 0. The closed ends make it a solid disc.
        case I::Tire: l.body.tube({-0.09f, 0.3f, 0}, {0.09f, 0.3f, 0}, 0.3f, kRubber, 16); break;
        case I::SpiderFang: l.body.box({0, 0.06f, 0}, {0.02f, 0.14f, 0.03f}, kBone, {15, 0, 0}); break;
        case I::MotorTrap: lump(l, {0.3f, 0.12f, 0.3f}, kGunMetal); break;
        // Fire.
        case I::Matchbox: lump(l, {0.08f, 0.03f, 0.05f}, kYellow); break;
        case I::Lighter: lump(l, {0.03f, 0.07f, 0.015f}, kRed); break;
        // Helmets and the sleeping bag.
        case I::Helmet_GasMaskFin: case I::Helmet_GasMaskWW2:
            l.body.ball({0, 0.1f, 0}, 0.11f, kOlive, {0.85f, 1, 0.8f});
            l.body.tube({0, 0.05f, 0.08f}, {0, 0.05f, 0.15f}, 0.035f, kBlack, 10);
            break;
        case I::Helmet_Ornamental: l.body.ball({0, 0.1f, 0}, 0.12f, kBrass, {1, 0.8f, 1}); break;
        case I::Helmet_WeldingMask:
            lump(l, {0.22f, 0.26f, 0.05f}, kGunMetal);
            l.body.box({0, 0.15f, -0.03f}, {0.12f, 0.04f, 0.01f}, kBlack);
            break;
        case I::SleepingBag:
            l.body.tube({-0.4f, 0.12f, 0}, {0.4f, 0.12f, 0}, 0.12f, {0.2f, 0.4f, 0.2f, 1}, 12);
            break;
        // A plain grey cube for kinds not listed above, so that the body is never empty.
        default: lump(l, {0.1f, 0.1f, 0.1f}, {0.6f, 0.6f, 0.6f, 1}); break;
    }
}

// Item space from the frame of the hand: the hand bone undoes the default pose and turns an item's
// -x ahead; a kind with a pose of its own is turned back by the difference.
Quaternion heldTurn(ItemType t) {
    const Quaternion toItem = Quaternion::euler({0, -90, 0});  // the frame's +z ahead becomes the item's -x
    // The product applies from right to left: first toItem, then the default pose, then the
    // inverse of the kind's own. For a kind that uses the default pose the last two cancel and
    // toItem alone remains, so a muzzle at (0, 0.075, 0.58) lands at (-0.58, 0.075, 0).
    return Quaternion::euler(handPoseFor(t).euler).inverse() * Quaternion::euler(kDefaultHandPose.euler) * toItem;
}

// Does the whole build for one kind. The body goes first because it starts the bounds that the
// clip then widens. Without a clip part m.clip stays unset, which buildOn tests.
ItemStandInModel makeModel(ItemType t) {
    Layout l;
    layoutOf(t, l);
    ItemStandInModel m;
    m.held = heldTurn(t);
    const std::string name = "StandIn_" + std::string(host::enumName(t));
    bool anyBounds = false;
    m.body = l.body.build(name, m.held, m.bodyMaterials, m.bounds, anyBounds);
    if (!l.clip.empty()) m.clip = l.clip.build(name + "_Clip", m.held, m.clipMaterials, m.bounds, anyBounds);
    m.hasTip = l.hasTip;
    // The striking point needs the same turn as the meshes, or it would leave the head of the
    // tool. Without hasTip the value is not used.
    m.tip = m.held * l.tip;
    return m;
}

// Adds what is missing and leaves the rest: a filter that already has a mesh keeps it, and an
// object that already has a MeshRenderer keeps its materials. Mesh and materials are shared by all
// objects of the kind, so changing them through one object changes the others.
void addMesh(host::SceneObject& o, const std::shared_ptr<host::Mesh>& mesh,
             const std::vector<std::shared_ptr<host::Material>>& materials) {
    auto* filter = o.getComponent<host::MeshFilter>();
    if (!filter) filter = &o.addComponent<host::MeshFilter>();
    if (!filter->sharedMesh()) filter->setSharedMesh(mesh);
    if (!o.getComponent<host::MeshRenderer>()) {
        auto& r = o.addComponent<host::MeshRenderer>();
        std::vector<std::shared_ptr<host::Material>> mats(materials.begin(), materials.end());
        r.setSharedMaterials(mats);
    }
}

}  // namespace

// Builds a kind's model on first request and returns the stored one after that. The reference
// stays valid while other kinds are added, since a std::map does not move its entries.
const ItemStandInModel& StandInItem::modelFor(ItemType t) {
    // Kept for the program's life, like the host's primitive meshes.
    static auto& models = *new std::map<ItemType, ItemStandInModel>();
    auto it = models.find(t);
    if (it == models.end()) it = models.emplace(t, makeModel(t)).first;
    return it->second;
}

// Can be called again on the same object: components are looked for first, and children are found
// by name, so no second Clip or MeleePoint is added. Renaming those children breaks this check.
void StandInItem::buildOn(host::SceneObject& o, ItemType t) {
    const ItemStandInModel& m = modelFor(t);
    addMesh(o, m.body, m.bodyMaterials);
    host::Transform& root = o.transform();
    if (m.clip && !root.find("Clip")) {
        host::SceneObject* clip = host::createObject("Clip");
        clip->setLayer(o.layer());
        // Body and clip meshes are both in item space already, so the child gets no offset of its
        // own.
        clip->transform().setParent(&root, false);
        addMesh(*clip, m.clip, m.clipMaterials);
    }
    if (m.hasTip && !root.find("MeleePoint")) {
        host::SceneObject* tip = host::createObject("MeleePoint");
        tip->transform().setParent(&root, false);
        // An empty object that marks the place; the tip is in item space, which is the root's
        // local space.
        tip->transform().setLocalPosition(m.tip);
    }
    // Fitted to body and clip together. An object without a box collider is not given one, while
    // an existing one is overwritten on each call, even if the object kept a mesh of its own.
    if (auto* box = o.getComponent<host::BoxCollider>()) {
        box->setCenter(m.bounds.center);
        box->setSize(m.bounds.size());
    }
}

// The kind must be set on the ViewWeapon before this runs, as it is read once here. Without a
// ViewWeapon the object is reported by name and left unchanged.
void StandInItem::awake() {
    ViewWeapon* w = getComponent<ViewWeapon>();
    if (!w) {
        host::Log::error("StandInItem: " + sceneObject().name() + " is not an item");
        return;
    }
    buildOn(sceneObject(), w->itemType);
}

// Declares no fields, since the kind comes from the ViewWeapon and the shape follows from the
// kind.
void StandInItem::describe(host::TypeBuilder<StandInItem>&) {}
