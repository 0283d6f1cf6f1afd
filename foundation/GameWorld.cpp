#include "foundation/GameWorld.h"

#include "host/audio/AudioSystem.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/QualitySettings.h"

GameWorld::GameWorld(const Setup& setup) {
    // A missing sound device falls back to silence.
    host::AudioSystem::start(setup.sound ? host::AudioOutput::Device : host::AudioOutput::Null);
    m_world.addSceneFolder(setup.contentFolder + "/scenes");
    if (setup.settingsFolder) {
        host::Prefs::useFolder(*setup.settingsFolder);
        m_world.addHook(host::Phase::EndOfFrame, [] { host::Prefs::saveIfDirty(); });
        m_savesSettings = true;
    } else {
        host::Prefs::useMemoryOnly();
    }
    // The graphics level chosen in the options is in force from the start; a new player's is the lowest.
    host::QualitySettings::setQualityLevel(host::Prefs::getInt("qualityIndex", 0), true);
    host::Log::info("Graphics quality: " +
                    host::QualitySettings::names()[size_t(host::QualitySettings::qualityLevel())]);
}

GameWorld::~GameWorld() {
    if (m_savesSettings) host::Prefs::save();
    host::AudioSystem::shutdown();
}
