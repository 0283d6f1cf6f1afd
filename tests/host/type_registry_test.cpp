/*
 * Checks that a component type registered by name is described on demand, once, and that another
 * type can't take its name. The describe function counts its own runs in a process-wide counter,
 * and eight threads look the name up together before that count is compared with one. The second
 * test offers the registry the same name with the same builder, then with a different one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/core/Log.h"
#include "host/core/Object.h"

using namespace host;

namespace {

// Atomic because describe runs on whichever thread gets to the look-up first.
std::atomic<int> g_described{0};

// A type registered by name, counting how often it is described.
class NamedOnly : public Component {
    HOST_COMPONENT_NAMED(NamedOnly, Component, "Tests.NamedOnly")
public:
    int value = 0;
    static void describe(TypeBuilder<NamedOnly>& t) {
        ++g_described;
        t.field("value", &NamedOnly::value);
    }
};
HOST_REGISTER(NamedOnly)

const TypeInfo& otherBuilder() { return Transform::staticType(); }

}  // namespace

// Registered types are described when first looked up, once, whichever way they are reached,
// also when threads race to the first look-up.
TEST(TypeRegistry, NamedTypesAreDescribedOnceWhenFirstLookedUp) {
    std::vector<const TypeInfo*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = TypeRegistry::find("Tests.NamedOnly"); });
    for (auto& t : threads) t.join();
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], &NamedOnly::staticType()) << "thread " << i;
    ASSERT_NE(found[0], nullptr);
    EXPECT_NE(found[0]->findField("value"), nullptr);
    EXPECT_TRUE(found[0]->isA(&Component::staticType()));

    EXPECT_EQ(TypeRegistry::findByLastSegment("NamedOnly"), found[0]);
    auto all = TypeRegistry::all();
    EXPECT_NE(std::find(all.begin(), all.end(), found[0]), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), &Transform::staticType()), all.end());
    // Still one after eight racing finds, the staticType calls, the short-name search and the full
    // listing.
    EXPECT_EQ(g_described.load(), 1);
    EXPECT_EQ(TypeRegistry::find("Tests.NoSuchType"), nullptr);
}

TEST(TypeRegistry, ASecondTypeUnderATakenNameIsRefused) {
    LogCapture log;
    // addNamed takes the function that yields the type, not the type itself, so registering need
    // not describe anything.
    EXPECT_TRUE(TypeRegistry::addNamed("Tests.NamedOnly", &NamedOnly::staticType));  // the same type again
    EXPECT_FALSE(TypeRegistry::addNamed("Tests.NamedOnly", &otherBuilder));
    EXPECT_TRUE(log.contains(LogLevel::Error, "TypeRegistry: duplicate type name Tests.NamedOnly"));
    EXPECT_EQ(TypeRegistry::find("Tests.NamedOnly"), &NamedOnly::staticType());
}
