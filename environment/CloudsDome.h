// A cloud dome that follows the player, its colour following the hour of day, and the optional
// clock label of the day/night rig.
#pragma once

#include <memory>
#include <string>

#include "environment/DayCurves.h"
#include "host/core/Object.h"

namespace host {
class Material;
class Text;
class Texture2D;
}  // namespace host

class TimeOfDayManager;

class CloudsDome : public host::Component {
    HOST_COMPONENT(CloudsDome, host::Component)
public:
    host::Ref<TimeOfDayManager> TOD_Manager;
    host::Ref<host::SceneObject> player;  // the object it follows
    std::shared_ptr<host::Material> material;
    std::shared_ptr<host::Texture2D> cloudsTexture;
    host::Vector2 cloudsSize{1, 1};
    host::Vector2 cloudsOffset{1, 1};
    host::Vector2 cloudsSpeed{1, 1};
    float sharpness = 1.0f;
    DayGradient cloudsColorGradient{{0.25f, {0.5f, 0.5f, 0.5f, 1}},
                                    {0.3f, {0.5f, 0.5f, 0.5f, 1}},
                                    {0.7f, {0.5f, 0.5f, 0.5f, 1}},
                                    {0.75f, {0.5f, 0.5f, 0.5f, 1}}};
    float density = 1.0f;
    float cloudsShadow = 1.0f;

    void update() override;
    static void describe(host::TypeBuilder<CloudsDome>& t);
};

class DisplayTime : public host::Component {
    HOST_COMPONENT(DisplayTime, host::Component)
public:
    host::Ref<host::Text> timeText;
    host::Ref<TimeOfDayManager> m_TODManager;

    std::string GetTimeString() const;  // "07:05"
    void start() override;
    void update() override;
    static void describe(host::TypeBuilder<DisplayTime>& t);
};
