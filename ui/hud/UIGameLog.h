// The on-screen game log: coloured lines shown for 25 s each and faded out in their last second;
// a repeat of the newest line is stacked into it with a count. The log always holds as many
// rows as fit its height, filling the rest with empty lines below the real ones.
#pragma once

#include <string>
#include <vector>

#include "host/ui/Graphic.h"

class UIGameLogEntry : public host::Component {
    HOST_COMPONENT(UIGameLogEntry, host::Component)
public:
    host::Ref<host::Text> txtText;
    host::Ref<host::Image> imgIcon;
    float timeLeft = 0.0f;  // [Units: s] -1 for fillers, which never expire
    bool bDummy = false;    // nothing sets or reads it
    bool bCanStack = false;
    int stackCount = 0;
    std::string origText;  // the text as first given

    void startFadeOut();  // the text fades to transparent over 1 s
    static void describe(host::TypeBuilder<UIGameLogEntry>& t);
};

class UIGameLog : public host::Component {
    HOST_COMPONENT(UIGameLog, host::Component)
public:
    static constexpr float kLineSeconds = 25.0f;
    static constexpr float kFadeSeconds = 1.0f;

    static inline host::Ref<UIGameLog> Singleton;  // set when the log starts
    host::Ref<UIGameLogEntry> pfbEntry;            // the line template, hidden at start
    float entryH = 0.0f;                           // the template's height, taken at start
    host::Ref<host::RectTransform> rt;
    std::vector<host::Ref<UIGameLogEntry>> entries;  // oldest first

    // A timed line when the log exists; false without a log.
    static bool addLogEntrySafe(const std::string& text, host::Color color, host::FontStyle style,
                                host::Sprite* icon, bool mayStack);
    UIGameLogEntry* addEntry(host::Color color, host::FontStyle style, const std::string& text,
                             host::Sprite* icon, bool mayStack, bool asFiller);
    void addEmptyEntryAsLast();
    void removeOldestEntry();
    int rowsThatFit();  // at least 1

    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<UIGameLog>& t);

private:
    void pruneGone();
};
