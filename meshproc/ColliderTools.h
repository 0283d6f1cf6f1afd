// Editor tools for preparing levels and props: rescaling, swapping and mirroring the box colliders
// below an object, giving many colliders one physic material, printing a mesh's channel counts,
// and the two-byte normal codec.
#pragma once

#include <cstdint>
#include <memory>

#include "host/core/Object.h"
#include "host/physics/Collider.h"

namespace meshproc {

// Component-wise helpers on 3-vectors.
host::Vector3 swapXY(host::Vector3 v);   // (y, x, z)
host::Vector3 swapXZ(host::Vector3 v);   // (z, y, x)
host::Vector3 swapYZ(host::Vector3 v);   // (x, z, y)
host::Vector3 negateX(host::Vector3 v);
host::Vector3 negateY(host::Vector3 v);
host::Vector3 negateZ(host::Vector3 v);

// Acts on every box collider in its hierarchy (active objects); other collider kinds are left alone.
// Each operation changes the box's size and centre alike.
class ToolScaleColliders : public host::Component {
    HOST_COMPONENT(ToolScaleColliders, host::Component)
public:
    bool bScaleCollidersBy10 = false, bScaleCollidersBy5 = false, bScaleCollidersBy3 = false;
    bool bScaleCollidersByHalf = false, bScaleCollidersByOneThird = false;
    bool bSwapCollidersXY = false, bSwapCollidersXZ = false, bSwapCollidersYZ = false;
    bool bNegateCollidersX = false, bNegateCollidersY = false, bNegateCollidersZ = false;

    void ScaleCollidersBy10() { scaleBy(10); }
    void ScaleCollidersBy5() { scaleBy(5); }
    void ScaleCollidersBy3() { scaleBy(3); }
    void ScaleCollidersByHalf() { scaleBy(0.5f); }
    void ScaleCollidersByOneThird() { scaleBy(0.33333334f); }
    void SwapCollidersXY() { apply(swapXY); }
    void SwapCollidersXZ() { apply(swapXZ); }
    void SwapCollidersYZ() { apply(swapYZ); }
    void NegateCollidersX() { apply(negateX); }   // a negative size reads as its absolute value
    void NegateCollidersY() { apply(negateY); }
    void NegateCollidersZ() { apply(negateZ); }

    void scaleBy(float f);
    static void describe(host::TypeBuilder<ToolScaleColliders>& t);

private:
    void apply(host::Vector3 (*op)(host::Vector3));
};

class Tool_SetAllColliderMatsTo : public host::Component {
    HOST_COMPONENT(Tool_SetAllColliderMatsTo, host::Component)
public:
    std::shared_ptr<host::PhysicMaterial> colMat;   // shared; may be none
    bool setAllColliderMatsTo = false;
    bool setChildrenColliderMatsTo = false;

    void OnSetAllColliderMatsTo();        // every collider on an active object of the loaded scenes
    void OnSetChildrenColliderMatsTo();   // every collider in this hierarchy (active objects)

    static void describe(host::TypeBuilder<Tool_SetAllColliderMatsTo>& t);
};

class MeshInfoTools : public host::Component {
    HOST_COMPONENT(MeshInfoTools, host::Component)
public:
    bool bDoPrintMeshInfo = false;

    // Logs the lengths of the shared mesh's vertex channels and its submesh count.
    void DoPrintMeshInfo();

    static void describe(host::TypeBuilder<MeshInfoTools>& t);
};

// A unit normal in two bytes: A the polar angle from +z, B the azimuth about z from +x towards +y.
// Encoding scales degrees by 255/360 while decoding reads 256 steps a turn, as stored data expects.
class Normal2Bytes {
public:
    static void Encode(host::Vector3 normal, uint8_t& bA, uint8_t& bB);
    static host::Vector3 Decode(uint8_t a, uint8_t b);
};

}  // namespace meshproc
