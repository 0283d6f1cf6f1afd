/*
 * Runs the script threads of a world: it parses and caches files, creates threads for their
 * functions and steps them once per update. A "file::function" path goes through registerFile and
 * startFunction to createThread, which only queues the thread; updateThreads does the stepping and
 * removes finished ones. The manager also keeps the registry of script objects behind "$" names
 * and passes events on to waiting threads.
 */
#include "script/bindings/ScriptManager.h"

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/bindings/SVMObjectAccessor.h"

namespace SVM {

HOST_REGISTER(ScriptManager)

host::Ref<ScriptManager> ScriptManager::prvSng;

// The reference is weak, so after the manager's object is destroyed the next call builds a new one
// in the current world. Callers must be ready for null when there is no world.
ScriptManager* ScriptManager::Singleton() {
    if (ScriptManager* m = prvSng.get()) return m;
    host::World* world = host::World::current();
    if (!world) {
        host::Log::error("ScriptManager::Singleton: no world to run scripts in");
        return nullptr;
    }
    host::SceneObject* obj = world->createObject("ScriptManager");
    ScriptManager& m = obj->addComponent<ScriptManager>();
    prvSng = &m;
    return &m;
}

void ScriptManager::awake() {
    // The first manager to wake keeps the place; a second one doesn't displace it.
    if (!prvSng) prvSng = this;
    // The function looks the manager up at each call instead of capturing this, because the
    // registry stays installed after this manager is destroyed.
    ASTVariableList::setScriptObjectRegistry([](const std::string& name) -> SVMObject* {
        ScriptManager* m = ScriptManager::existing();
        return m ? m->findFirstObject(name) : nullptr;
    });
}

void ScriptManager::onDestroy() {
    // Cleared only when it refers to this manager, so destroying another one leaves the current
    // one reachable.
    if (prvSng.get() == this) prvSng.reset();
    threads.clear();
}

void ScriptManager::update() {
    updateThreads(host::Time::deltaTime());
}

// Downloads are polled first, so a thread waiting on one that has just ended can go on in the same
// frame. Threads past the limit on new ones stay in the list and get their first step in a later
// update.
void ScriptManager::updateThreads(float dt) {
    pollDownloads();
    const size_t before = threads.size();
    // Goes by index and reads the size anew each round, because a step may append threads and so
    // invalidate iterators.
    for (size_t i = 0; i < threads.size(); ++i) {
        // Threads started during this update run in it too, but only so many: a thread that
        // starts threads can't keep the frame from ending.
        if (i >= before + MAX_FIRST_STEPS_PER_UPDATE) break;
        // The copy keeps the thread alive through its own step, even if the list is reallocated or
        // cleared meanwhile.
        std::shared_ptr<ScriptThread> t = threads[i];
        // A null owner alone is ambiguous: hasOwner tells a thread whose object was destroyed from
        // one that never had an object.
        if (t->hasOwner && !t->owner) {
            host::Log::info("A script thread ended with its destroyed object");
            t->end();
        }
        if (t->isFinished()) continue;
        currentThread = t.get();
        t->updateThread(dt);
    }
    currentThread = nullptr;
    // Finished threads go; a script that holds one as a value keeps it alive.
    threads.erase(std::remove_if(threads.begin(), threads.end(),
                                 [](const std::shared_ptr<ScriptThread>& t) { return t->isFinished(); }),
                  threads.end());
}

// The cache goes by the exact name, so later runs share one ScriptFile without parsing again. A
// failed parse isn't cached and is tried anew at the next call.
std::shared_ptr<ScriptFile> ScriptManager::registerFile(const std::string& fileName) {
    for (const auto& f : cachedFiles)
        if (f->fileName == fileName) return f;
    ScriptParser parser;
    std::shared_ptr<ScriptFile> file = parser.parseFile(fileName);
    if (file) cachedFiles.push_back(file);
    return file;
}

std::shared_ptr<ScriptThread> ScriptManager::runScriptFileOn(host::SceneObject* self,
                                                             const std::string& fileName,
                                                             const std::string& function) {
    std::shared_ptr<ScriptFile> file = registerFile(fileName);
    if (!file) {
        host::Log::warning("Failed to parse file " + fileName);
        return nullptr;
    }
    return startFunction(self, *file, function);
}

std::shared_ptr<ScriptThread> ScriptManager::startFunction(host::SceneObject* self, ScriptFile& file,
                                                           const std::string& function) {
    ScriptFunction* f = file.findFunction(function);
    if (!f) {
        host::Log::warning("No function '" + function + "' in file " + file.fileName);
        return nullptr;
    }
    return createThread(self, f);
}

// Splits at the first "::". For "a.txt::main" it is found at 5, so the file is substr(0, 5),
// "a.txt", and the function is substr(7), "main". An empty path means nothing to run and gives
// null without a message.
std::shared_ptr<ScriptThread> ScriptManager::runScriptFileOn(host::SceneObject* self,
                                                             const std::string& path) {
    if (path.empty()) return nullptr;
    size_t at = path.find("::");
    if (at == std::string::npos) {
        host::Log::error("Malformed name of call - " + path);
        return nullptr;
    }
    return runScriptFileOn(self, path.substr(0, at), path.substr(at + 2));
}

// The new thread has only been queued, so its arguments can still be set before its first step.
// They go by position into the names of the function's parameters; with a single parameter, second
// is dropped.
std::shared_ptr<ScriptThread> ScriptManager::runScriptFileOn(host::SceneObject* self, const std::string& path,
                                                             const ValuePtr& first, const ValuePtr& second) {
    if (path.empty()) return nullptr;
    std::shared_ptr<ScriptThread> t = runScriptFileOn(self, path);
    if (!t) {
        host::Log::warning("runScriptFileOn: failed to run " + path);
        return nullptr;
    }
    ScriptThreadCall* top = t->getTopCall();
    if (top && top->function && top->function->args) {
        const auto& args = *top->function->args;
        top->setVariableInternal(args[0].name, first);
        if (args.size() >= 2) top->setVariableInternal(args[1].name, second);
    }
    return t;
}

// Ties the thread to its script object, so that updateThreads ends it once that object is
// destroyed. With a null self no owner is recorded.
std::shared_ptr<ScriptThread> ScriptManager::createThread(host::SceneObject* self, ScriptFunction* function) {
    SVMObject* so = self ? getSVMObject(self) : nullptr;
    std::shared_ptr<ScriptThread> t =
        createThread(ScriptValue::makeObject(SVMObjectAccessor::ofScriptObject(so)), function);
    if (t && so) {
        t->owner = so;
        t->hasOwner = true;
    }
    return t;
}

std::shared_ptr<ScriptThread> ScriptManager::createThread(const ValuePtr& self, ScriptFunction* function) {
    // Finished threads count as well until updateThreads removes them at its end.
    if (threads.size() >= MAX_THREADS) {
        host::Log::error("ScriptManager::createThread: " + std::to_string(MAX_THREADS) +
                         " script threads are running, " + (function ? function->name : std::string()) +
                         " not started");
        return nullptr;
    }
    // Asks for the thread and its first frame together, before either is made, so a refusal leaves
    // nothing half built.
    if (!ScriptMemory::allows(ScriptThread::THREAD_BYTES + FrameStack::FRAME_BYTES)) {
        host::Log::error("ScriptManager::createThread: the script memory budget is spent, " +
                         (function ? function->name : std::string()) + " not started");
        return nullptr;
    }
    auto t = std::make_shared<ScriptThread>();
    t->addFunctionCall(function, nullptr);
    t->setSelf(self);
    threads.push_back(t);
    return t;
}

// With several objects of one name, the one registered earliest wins. Entries of destroyed objects
// read as null and are passed over.
SVMObject* ScriptManager::findFirstObject(const std::string& name) const {
    for (const auto& r : gameObjects)
        if (SVMObject* o = r.get(); o && o->sceneObject().name() == name) return o;
    return nullptr;
}

// Doesn't look for duplicates; unregisterObject removes all entries of the object.
void ScriptManager::registerObject(SVMObject& object) {
    gameObjects.emplace_back(&object);
}

void ScriptManager::unregisterObject(SVMObject& object) {
    // Dead handles go too, so the registry does not grow with destroyed objects.
    gameObjects.erase(std::remove_if(gameObjects.begin(), gameObjects.end(),
                                     [&](const host::Ref<SVMObject>& r) { return !r || r.get() == &object; }),
                      gameObjects.end());
}

// Every thread is told, and each decides in processScriptEvent whether this is the event it waits
// for.
void ScriptManager::broadcastScriptEvent(EventForThreadToWait kind, SVMObject* source) {
    for (size_t i = 0; i < threads.size(); ++i) threads[i]->processScriptEvent(kind, source);
}

// Uses getComponent, so an object without a script object is left as it is and sends no event.
void ScriptManager::broadcastScriptEvent_ifThisGameObjectIsScriptObject(EventForThreadToWait kind,
                                                                        host::SceneObject* object) {
    if (!object) return;
    if (SVMObject* so = object->getComponent<SVMObject>()) broadcastScriptEvent(kind, so);
}

// Cuts at the first colon while getFileFunction cuts after the last, so both handle "::":
// "a.txt::main" gives "a.txt" here and "main" there. Without a colon both return the whole path.
std::optional<std::string> ScriptManager::getFileName(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    size_t at = path->find(':');
    return at == std::string::npos ? *path : path->substr(0, at);
}

std::optional<std::string> ScriptManager::getFileFunction(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    size_t at = path->rfind(':');
    return at == std::string::npos ? *path : path->substr(at + 1);
}

void ScriptManager::setPackagedTextReader(std::function<std::string(const std::string&)> reader) {
    setPackagedScriptReader(std::move(reader));
}

// Covers only files that have been parsed successfully so far, since those alone are in the cache.
void ScriptManager::fPrintStatics() const {
    for (const auto& f : cachedFiles) f->printStaticVariablesList();
}

}  // namespace SVM
