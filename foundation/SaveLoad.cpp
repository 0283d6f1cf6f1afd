#include "foundation/SaveLoad.h"

#include <cmath>

#include "host/core/Log.h"

namespace {

bool finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

bool SaveLoad::isDuringGameRead() {
    return saved_reader != nullptr;
}

LoadingGameError SaveLoad::continueLoadingGame() {
    if (!saved_reader) return LoadingGameError::NullReader;
    saved_reader.reset();
    return LoadingGameError::NoError;
}

void SaveLoad::WriteTransform(host::BinaryWriter& bw, const host::Transform& t) {
    bw.writeVector3(t.position());
    bw.writeQuaternion(t.rotation());
}

bool SaveLoad::ReadTransform(host::BinaryReader& br, host::Transform& t) {
    float v[7];
    for (float& x : v) x = br.readFloat();
    if (br.failed()) {
        host::Log::error("SaveLoad::ReadTransform: record cut short");
        return false;
    }
    if (!finite({v[0], v[1], v[2], v[3], v[4], v[5], v[6]})) {
        host::Log::error("SaveLoad::ReadTransform: a position or rotation that is not a number; refused");
        return false;
    }
    t.setPositionAndRotation({v[0], v[1], v[2]}, host::Quaternion{v[3], v[4], v[5], v[6]}.normalized());
    return true;
}

void SaveLoad::WriteTransformAndScaleFix(host::BinaryWriter& bw, const host::Transform& t) {
    WriteTransform(bw, t);
    bw.writeVector3(t.lossyScale());
}

bool SaveLoad::ReadTransformAndScaleFix(host::BinaryReader& br, host::Transform& t) {
    float v[10];
    for (float& x : v) x = br.readFloat();
    if (br.failed()) {
        host::Log::error("SaveLoad::ReadTransformAndScaleFix: record cut short");
        return false;
    }
    if (!finite({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]})) {
        host::Log::error("SaveLoad::ReadTransformAndScaleFix: a value that is not a number; refused");
        return false;
    }
    t.setPositionAndRotation({v[0], v[1], v[2]}, host::Quaternion{v[3], v[4], v[5], v[6]}.normalized());
    t.setLocalScale({v[7], v[8], v[9]});
    return true;
}
