// What downloaded scripts may take: the script machine's memory budget (a script that passes it
// stops with an error naming its function, and the others go on) and the budget of scene objects
// scripts make in one frame (more are refused until the next, with one warning per thread).
#include <gtest/gtest.h>

#include <string>

#include "ScriptFixture.h"
#include "host/core/Log.h"
#include "script/ScriptMemory.h"

namespace {

constexpr size_t BUDGET = size_t{256} << 10;  // small, so each row passes it quickly

class Budgets : public scripttest::ScriptWorld {
protected:
    ~Budgets() override {
        SVM::ScriptMemory::setBudget(0);
        SVM::ScriptObjectBudget::setPerFrame(0);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(0.1f);
    }
};

// The other thread of every row: it counts one a frame for as long as the game goes on.
constexpr int FRAMES = 600;

const std::string TICK = "static_var g_ticks = 0;\nvoid Tick(){\nwhile(1){\ng_ticks += 1;\ndelay_frames(1);\n}\n}\n";

}  // namespace

TEST_F(Budgets, AScriptPastTheMemoryBudgetStopsAndTheOthersGoOn) {
    struct Case {
        const char* name;
        const char* grow;     // the body of Grow, which holds ever more
        bool givenBack;       // what it held goes with its frames (not an object's or threads')
        const char* refusal;  // an error logged before the stop, when there is one
    };
    const Case cases[] = {
        {"an array grown without end", "a = makeArray();\nwhile(1){\naddToArrayEnd(a, g_n);\ng_n += 1;\n}\n", true,
         ""},
        {"texts of 64 KiB kept in an array",
         "s = \"ab\";\nfor(i = 0; i < 15; i += 1){\ns += s;\n}\na = makeArray();\nwhile(1){\n"
         "addToArrayEnd(a, s + g_n);\ng_n += 1;\n}\n",
         true, ""},
        {"variables of a script object made by name",
         "o = createGameObject(\"Bag\");\nwhile(1){\nsetObjectProperty(o, \"key\" + g_n, g_n);\ng_n += 1;\n}\n",
         false, ""},
        {"threads started without end", "while(1){\nstartThread(\"Idle\");\ng_n += 1;\n}\n", false,
         "ScriptManager::createThread: the script memory budget is spent, Idle not started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVM::ScriptMemory::setBudget(SVM::ScriptMemory::used() + BUDGET);
        const std::string file = std::string(c.name) + ".txt";
        scripts.texts[file] = TICK + "static_var g_n = 0;\nvoid Idle(){\ndelay_s(1000);\n}\nvoid Grow(){\n" +
                              c.grow + "}\n";
        host::LogCapture log;
        ASSERT_NE(manager->runScriptFileOn(nullptr, file + "::Tick"), nullptr);
        auto grow = manager->runScriptFileOn(nullptr, file + "::Grow");
        ASSERT_NE(grow, nullptr);
        frames(FRAMES);
        EXPECT_TRUE(grow->isFinished()) << "the script that passed the budget stopped";
        EXPECT_TRUE(log.contains(host::LogLevel::Error,
                                 "Script memory budget of " + std::to_string(SVM::ScriptMemory::budget() >> 20) +
                                     " MiB passed in Grow, the thread stops"));
        if (*c.refusal) {
            EXPECT_TRUE(log.contains(host::LogLevel::Error, c.refusal));
        }
        EXPECT_GT(staticOf(file, "g_n"), 0) << "it made some before the budget stopped it";
        EXPECT_EQ(staticOf(file, "g_ticks"), FRAMES) << "the other thread went on every frame";
        if (c.givenBack) {
            EXPECT_LE(SVM::ScriptMemory::used(), SVM::ScriptMemory::budget())
                << "what the stopped thread held went with it";
        }
        for (const auto& t : manager->threads) t->end();
        frames(1);
    }
}

TEST_F(Budgets, ScriptsWithinTheMemoryBudgetRunToTheirEnd) {
    scripts.texts["fits.txt"] =
        "static_var g_n = 0;\nvoid main(){\na = makeArray();\nfor(i = 0; i < 5000; i += 1){\n"
        "addToArrayEnd(a, \"entry \" + i);\n}\ng_n = getSize(a);\n}\n";
    host::LogCapture log;
    auto t = manager->runScriptFileOn(nullptr, "fits.txt::main");
    ASSERT_NE(t, nullptr);
    frames(1000);
    EXPECT_TRUE(t->isFinished());
    EXPECT_EQ(staticOf("fits.txt", "g_n"), 5000);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

TEST_F(Budgets, ScenesObjectsMadeInALoopAreHeldToTheFrameBudget) {
    SVM::ScriptObjectBudget::setPerFrame(10);
    struct Case {
        const char* name;
        int threads;  // each making objects as fast as it can (more than ten a frame)
    };
    const Case cases[] = {{"one thread", 1}, {"three threads", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".txt";
        scripts.texts[file] =
            "static_var g_made = 0;\nstatic_var g_refused = 0;\nvoid Make(){\nwhile(1){\n"
            "if(createGameObject(\"Box\")){\ng_made += 1;\n}\nelse{\ng_refused += 1;\n}\n}\n}\n";
        host::LogCapture log;
        for (int i = 0; i < c.threads; ++i) ASSERT_NE(manager->runScriptFileOn(nullptr, file + "::Make"), nullptr);
        frames(5);
        EXPECT_EQ(staticOf(file, "g_made"), 5 * 10) << "ten a frame, however many would be made";
        EXPECT_GT(staticOf(file, "g_refused"), 0);
        EXPECT_EQ(log.count(host::LogLevel::Warning), static_cast<size_t>(c.threads)) << "one warning a thread";
        EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                                 "Function_createGameObject: scripts made 10 scene objects this frame, more are "
                                 "refused until the next one (in Make)"));
        for (const auto& t : manager->threads) t->end();
        frames(1);
    }
}

TEST_F(Budgets, ObjectsMadeWithinTheFrameBudgetAreAllMade) {
    scripts.texts["few.txt"] =
        "static_var g_made = 0;\nvoid main(){\nfor(i = 0; i < 20; i += 1){\nif(createCube(\"Crate\")){\n"
        "g_made += 1;\n}\n}\n}\n";
    host::LogCapture log;
    manager->runScriptFileOn(nullptr, "few.txt::main");
    frames(10);
    EXPECT_EQ(staticOf("few.txt", "g_made"), 20);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);
}
