// The save-game service. So far the least the player needs of it: whether a read save waits for
// the player to start, and the record helpers for positions, rotations and transforms. Writing and
// reading whole games come with the save file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"

#define LOADING_GAME_ERROR_LIST(X) X(NoError, 0) X(NullReader, 1)
HOST_ENUM(LoadingGameError, int32_t, LOADING_GAME_ERROR_LIST)

class SaveLoad {
public:
    static bool isDuringGameRead();  // a read save is pending
    // Completes a pending read; NullReader when none is pending.
    static LoadingGameError continueLoadingGame();

    static void WriteVec3(host::BinaryWriter& bw, host::Vector3 v) { bw.writeVector3(v); }
    static host::Vector3 ReadVec3(host::BinaryReader& br) { return br.readVector3(); }
    static void WriteQuat(host::BinaryWriter& bw, const host::Quaternion& q) { bw.writeQuaternion(q); }
    static host::Quaternion ReadQuat(host::BinaryReader& br) { return br.readQuaternion(); }
    // World position, then world rotation (7 float32).
    static void WriteTransform(host::BinaryWriter& bw, const host::Transform& t);
    // Sets both; a pose that is cut short or not a number is refused with an error and the transform
    // keeps its pose. The rotation is normalised.
    static bool ReadTransform(host::BinaryReader& br, host::Transform& t);
    // World position, rotation and scale (10 float32); the saved scale becomes the local scale.
    static void WriteTransformAndScaleFix(host::BinaryWriter& bw, const host::Transform& t);
    static bool ReadTransformAndScaleFix(host::BinaryReader& br, host::Transform& t);

private:
    static inline std::unique_ptr<std::vector<uint8_t>> saved_reader;  // a read save's bytes, or none
};
