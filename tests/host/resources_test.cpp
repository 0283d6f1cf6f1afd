/*
 * Registers a template builder under a name and follows it through two worlds. The first load in a
 * world runs the builder and later loads there return the same inactive object, while a second
 * world runs the builder again. Once the name is unregistered, loads return null and only the
 * first one logs a warning.
 */
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/Resources.h"
#include "host/core/World.h"

using namespace host;

TEST(Resources, TemplatesByNameAreBuiltOncePerWorldInactiveAndKept) {
    int builds = 0;
    // The builder captures the local count by reference and the registration outlives a World, so
    // the name has to be unregistered before this test returns.
    Resources::registerTemplate("TestCrate", [&](World& w) {
        ++builds;
        SceneObject* o = w.createObject("TestCrate");
        w.createObject("Lid")->transform().setParent(&o->transform(), false);
        return o;
    });
    {
        World world;
        EXPECT_TRUE(Resources::hasTemplate("TestCrate"));
        SceneObject* t = Resources::loadTemplate("TestCrate");
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->activeSelf()) << "a template runs nothing";
        EXPECT_EQ(Resources::loadTemplate("TestCrate"), t) << "built once";
        EXPECT_EQ(builds, 1);
        SceneObject* copy = world.instantiate(*t);
        EXPECT_EQ(copy->transform().childCount(), 1);
    }
    {
        World other;
        EXPECT_NE(Resources::loadTemplate("TestCrate"), nullptr);
        EXPECT_EQ(builds, 2) << "a new world builds its own";
    }
    Resources::unregisterTemplate("TestCrate");
    World world;
    LogCapture log;
    EXPECT_FALSE(Resources::hasTemplate("TestCrate"));
    EXPECT_EQ(Resources::loadTemplate("TestCrate"), nullptr);
    EXPECT_EQ(Resources::loadTemplate("TestCrate"), nullptr);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u) << "warned once per name";
    EXPECT_EQ(Resources::loadTemplate("../../etc/passwd"), nullptr) << "names stay inside the content folder";
    EXPECT_FALSE(Resources::hasTemplate("../../etc/passwd"));
}
