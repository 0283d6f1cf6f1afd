// Built-ins of binary streams and downloads.
#include <algorithm>

#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/World.h"
#include "host/render/Texture2D.h"
#include "script/ScriptBinaryStream.h"
#include "script/ScriptParser.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/ScriptGameHooks.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptManager.h"
#include "script_library/builtins/FunctionAccessors_local.h"

namespace SVM {

using namespace builtins;

namespace {

// The stream of an exactly-sized call, or none after the warning.
ScriptBinaryStream* streamArg(const ValueList* args, size_t count, const char* warning) {
    ValuePtr s = FA::arg(args, 0);
    if (FA::argCount(args) != count || !s || !s->getBinaryStream() || (count > 1 && !FA::arg(args, 1))) {
        host::Log::warning(warning);
        return nullptr;
    }
    return s->getBinaryStream();
}

// The writes: the stream and one value; the warning names the built-in and the value.
template <void (*Write)(ScriptBinaryStream&, const ScriptValue&), Name N, Name Value>
ValuePtr streamWrite(ScriptThread*, const ValueList* args) {
    static const std::string warning =
        std::string("Function_") + N.text + ": requires two arguments (stream and " + Value.text + ")";
    if (ScriptBinaryStream* s = streamArg(args, 2, warning.c_str())) Write(*s, *FA::arg(args, 1));
    return nullptr;
}

// The reads: the stream alone.
template <ValuePtr (*Read)(ScriptBinaryStream&), Name N>
ValuePtr streamRead(ScriptThread*, const ValueList* args) {
    static const std::string warning = std::string("Function_") + N.text + ": requires argument (stream)";
    ScriptBinaryStream* s = streamArg(args, 1, warning.c_str());
    return s ? Read(*s) : nullptr;
}

void writeByte(ScriptBinaryStream& s, const ScriptValue& v) {
    s.WriteByte(static_cast<uint8_t>(static_cast<uint32_t>(v.getIntValue()) & 0xFF));
}
void writeInt(ScriptBinaryStream& s, const ScriptValue& v) {
    s.WriteInt(v.getIntValue());
}
void writeFloat(ScriptBinaryStream& s, const ScriptValue& v) {
    s.WriteFloat(v.getFloatValue());
}
void writeStr(ScriptBinaryStream& s, const ScriptValue& v) {
    s.WriteStr(v.getStringValue());
}
void seekTo(ScriptBinaryStream& s, const ScriptValue& v) {
    s.seek(v.getIntValue());
}
ValuePtr readByte(ScriptBinaryStream& s) {
    return num(static_cast<float>(s.ReadByte()));
}
ValuePtr readInt(ScriptBinaryStream& s) {
    return num(static_cast<float>(s.ReadInt()));
}
ValuePtr readFloat(ScriptBinaryStream& s) {
    return num(s.ReadFloat());
}
ValuePtr readStr(ScriptBinaryStream& s) {
    return ScriptValue::makeString(s.ReadStr());
}

// The downloads: the thread waits for the address given first.
template <void (ScriptThread::*Setup)(const std::string&), Name N>
ValuePtr download(ScriptThread* call, const ValueList* args) {
    if (needsThread(call, N.text)) (call->*Setup)(text(args, 0));
    return nullptr;
}

// A handle on what was downloaded from the address given first; it holds nothing without it.
template <class Fill>
ValuePtr downloaded(const ValueList* args, Fill fill) {
    auto h = std::make_shared<SVMObjectAccessor>();
    if (ScriptManager* m = ScriptManager::Singleton()) fill(*m, *h, text(args, 0));
    return ScriptValue::makeObject(h);
}

}  // namespace

// ---- binary streams ----

ValuePtr FunctionAccessors::Function_createBinaryStream(ScriptThread*, const ValueList*) {
    return ScriptValue::makeStream(std::make_shared<ScriptBinaryStream>());
}

const FA::Handler FA::Function_writeByte = streamWrite<writeByte, "writeByte", "byte">;
const FA::Handler FA::Function_writeInt = streamWrite<writeInt, "writeInt", "va">;
const FA::Handler FA::Function_writeFloat = streamWrite<writeFloat, "writeFloat", "va">;
const FA::Handler FA::Function_writeStr = streamWrite<writeStr, "writeStr", "va">;
const FA::Handler FA::Function_seek = streamWrite<seekTo, "seek", "va">;
const FA::Handler FA::Function_readByte = streamRead<readByte, "readByte">;
const FA::Handler FA::Function_readInt = streamRead<readInt, "readInt">;
const FA::Handler FA::Function_readFloat = streamRead<readFloat, "readFloat">;
const FA::Handler FA::Function_readStr = streamRead<readStr, "readStr">;

ValuePtr FunctionAccessors::Function_getSize(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    if (!v) {
        host::Log::warning("Function_getSize: requires one argument (stream )");
        return nullptr;
    }
    if (v->getBinaryStream()) return num(static_cast<float>(v->getStreamSize()));
    if (v->isArray()) return num(static_cast<float>(v->getArraySize()));
    return nullptr;
}

ValuePtr FunctionAccessors::Function_getPosition(ScriptThread*, const ValueList* args) {
    ValuePtr v = arg(args, 0);
    if (!v) {
        host::Log::warning("Function_getPosition: requires one argument (stream or transform)");
        return nullptr;
    }
    if (v->getBinaryStream()) return num(static_cast<float>(v->getStreamPosition()));
    if (host::Transform* t = v->getTransform()) return ScriptValue::makeVector(t->position());
    return nullptr;
}

// ---- downloads ----

const FA::Handler FA::Function_downloadString =
    download<&ScriptThread::setupDownloadString, "downloadString">;
const FA::Handler FA::Function_downloadTexture =
    download<&ScriptThread::setupDownloadTexture, "downloadTexture">;
const FA::Handler FA::Function_downloadSprite =
    download<&ScriptThread::setupDownloadSprite, "downloadSprite">;

ValuePtr FunctionAccessors::Function_findString(ScriptThread*, const ValueList* args) {
    ScriptManager* m = ScriptManager::Singleton();
    return ScriptValue::makeString(m ? m->findDownloadedString(text(args, 0)) : std::string());
}

ValuePtr FunctionAccessors::Function_findTexture(ScriptThread*, const ValueList* args) {
    return downloaded(args, [](ScriptManager& m, SVMObjectAccessor& h, const std::string& address) {
        h.tex = m.findDownloadedTexture(address);
    });
}

ValuePtr FunctionAccessors::Function_findSprite(ScriptThread*, const ValueList* args) {
    return downloaded(args, [](ScriptManager& m, SVMObjectAccessor& h, const std::string& address) {
        h.spr = m.findDownloadedSprite(address);
    });
}

ValuePtr FunctionAccessors::Function_udpSendTo(ScriptThread* call, const ValueList* args) {
    ValuePtr s = FA::arg(args, 0);
    if (!s || !s->getBinaryStream()) {
        host::Log::warning("Function_udpSendTo: requires argument (stream)");
        return nullptr;
    }
    if (FA::argCount(args) < 3) {
        host::Log::warning("Function_udpSendTo: requires 3 arguments (stream,ip,port)");
        return nullptr;
    }
    // The whole stream, whatever its position.
    const std::vector<uint8_t>& bytes = s->getBinaryStream()->getMemoryStream();
    const std::string address = text(args, 1);
    const int port = FA::arg(args, 2) ? FA::arg(args, 2)->getIntValue() : 0;
    ScriptGameHooks* hooks = scriptGameHooks();
    if (!hooks) {
        host::Log::warning("Function_udpSendTo: not available without the game");
        return nullptr;
    }
    std::string error;
    if (!hooks->sendDatagram(address, port, bytes, error, reinterpret_cast<uintptr_t>(call)))
        host::Log::warning("Function_udpSendTo: nothing sent to " + address + ":" + std::to_string(port) + ", " + error);
    return nullptr;
}

namespace {
// Scripts keep their own keys, so they can't touch the game's settings, money or consent.
constexpr const char* kScriptKeyPrefix = "script.";
// Caps on the bytes a key and a value take in the settings file, where a control character is
// six: a cap on their length alone let scripts write a file too large to read back.
constexpr size_t kMaxPrefsKeyBytes = 256;
constexpr size_t kMaxPrefsValueBytes = size_t(16) << 10;
constexpr size_t kMaxScriptPrefsKeys = 512;
// Each entry also takes its key prefix, type name, quotes and indentation.
constexpr size_t kEntryOverheadBytes = 64;
// So whatever scripts store, the file stays well under the size at which it reads as corrupt
// (and everything in it, money too, would be lost).
static_assert(kMaxScriptPrefsKeys * (kMaxPrefsKeyBytes + kMaxPrefsValueBytes + kEntryOverheadBytes) <
              host::PrefsStore::kMaxFileBytes / 4 * 3);
}  // namespace

ValuePtr FunctionAccessors::Function_setPlayerPrefsString(ScriptThread*, const ValueList* args) {
    const std::string key = text(args, 0), value = text(args, 1);
    if (host::PrefsStore::storedSize(key) > kMaxPrefsKeyBytes ||
        host::PrefsStore::storedSize(value) > kMaxPrefsValueBytes) {
        host::Log::warning("Function_setPlayerPrefsString: keys hold at most " +
                           std::to_string(kMaxPrefsKeyBytes) + " bytes and values " +
                           std::to_string(kMaxPrefsValueBytes) +
                           " as stored (a control character takes six); nothing stored under " +
                           key.substr(0, 64));
        return nullptr;
    }
    const std::string stored = kScriptKeyPrefix + key;
    if (!host::Prefs::hasKey(stored) &&
        host::Prefs::countKeysWithPrefix(kScriptKeyPrefix) >= kMaxScriptPrefsKeys) {
        host::Log::warning("Function_setPlayerPrefsString: scripts keep at most " +
                           std::to_string(kMaxScriptPrefsKeys) + " keys; nothing stored under " +
                           key.substr(0, 64));
        return nullptr;
    }
    host::Prefs::setString(stored, value);
    return nullptr;
}

ValuePtr FunctionAccessors::Function_getPlayerPrefsString(ScriptThread*, const ValueList* args) {
    return ScriptValue::makeString(host::Prefs::getString(kScriptKeyPrefix + text(args, 0), text(args, 1)));
}

namespace {
constexpr size_t kMaxScriptFileBytes = ScriptParser::MAX_FILE_BYTES;

// A script's path, inside the script folder (the data folder unless the runner names another) or
// the game's own content and nowhere else: downloaded scripts must not read the rest of the machine.
std::optional<std::string> scriptReadablePath(const std::string& path) {
    for (const std::string& root : {scriptRoot(), host::Paths::streamingAssetsFolder()}) {
        if (root.empty()) continue;
        std::string rel = path;
        if (!path.empty() && path[0] == '/') {
            if (path.compare(0, root.size(), root) != 0 || (path.size() > root.size() && path[root.size()] != '/'))
                continue;
            rel = path.substr(std::min(path.size(), root.size() + 1));
        }
        if (auto p = host::Paths::resolveUnder(root, rel)) return p;
    }
    return std::nullopt;
}
}  // namespace

ValuePtr FunctionAccessors::Function_fileReadAllText(ScriptThread*, const ValueList* args) {
    const std::string path = text(args, 0);
    std::optional<std::string> at = scriptReadablePath(path);
    if (!at) {
        host::Log::warning("Function_fileReadAllText: " + path + " lies outside the game's data and content folders");
        return nullptr;
    }
    std::optional<std::string> content = host::Files::readText(*at, kMaxScriptFileBytes);
    if (!content) {
        host::Log::warning("Function_fileReadAllText: could not read " + path);
        return nullptr;
    }
    return ScriptValue::makeString(std::move(*content));
}

ValuePtr FunctionAccessors::Function_findTextureInAssets(ScriptThread*, const ValueList* args) {
    const std::string name = text(args, 0);
    auto h = std::make_shared<SVMObjectAccessor>();
    for (host::Object* o : host::ObjectTable::live())
        if (auto* t = dynamic_cast<host::Texture2D*>(o); t && t->name() == name) {
            h->tex = t;
            break;
        }
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr FunctionAccessors::Function_instantiateGameObjectFromBundle(ScriptThread* call, const ValueList* args) {
    if (FA::argCount(args) != 2 || !FA::arg(args, 0) || !FA::arg(args, 1)) {
        host::Log::warning("Requires two arguments.");
        return nullptr;
    }
    ScriptGameHooks* hooks = scriptGameHooks();
    if (!hooks) {
        host::Log::warning("Function_instantiateGameObjectFromBundle: not available without the game");
        return nullptr;
    }
    if (!ScriptObjectBudget::take(call, "instantiateGameObjectFromBundle")) return nullptr;
    host::SceneObject* copy = hooks->instantiateFromPackage(text(args, 0), text(args, 1));
    return copy ? ScriptValue::makeObject(getSVMObject(copy)) : nullptr;
}

ValuePtr FunctionAccessors::Function_downloadAndShowBanner(ScriptThread*, const ValueList* args) {
    host::Log::info("downloadAndShowBanner - " + text(args, 0));
    return nullptr;
}

}  // namespace SVM
