/*
 * Checks the script functions for canvas elements, cinematics and hints, binary streams and
 * datagrams, stored preferences, file reading, downloaded packages, and component fields read or
 * written by name. Script text runs against a Scene, then the tests read the host objects, the
 * log, a real loopback socket or the stored settings. The preferences, data folder, screen size
 * and the datagram clock, count and destination list are shared by the whole process rather than
 * held by a Scene. Tests therefore set what they depend on first, and several put it back at the
 * end.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "foundation/BundlesManager.h"
#include "foundation/PackageBase.h"
#include "host/content/ContentBundle.h"
#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Screen.h"
#include "host/net/Datagram.h"
#include "host/ui/Canvas.h"
#include "host/ui/Font.h"
#include "host/ui/Layout.h"
#include "tests/script_library/HandleScene.h"
#include "ui/common/CinematicManager.h"

using scripttest::runRows;
using scripttest::Scene;

namespace {

// The world keeps ownership of what is returned. The result is null when no object has the name,
// so callers assert it before use.
host::SceneObject* find(Scene& s, const char* name) { return s.world.find(name); }

// Children are checked by index, so the order in which the script creates the elements has to
// match the list of names below.
TEST(CanvasBuiltins, ElementsAreBuiltUnderTheCanvas) {
    Scene s;
    s.run("c = createCanvas(\"HUD\"); i = createImageInCanvas(c); t = createTextInCanvas(c, \"Score\"); "
          "u = createTextInCanvas(c); b = createButtonInCanvas(c)");
    host::SceneObject* hud = find(s, "HUD");
    ASSERT_TRUE(hud);
    host::Canvas* canvas = hud->getComponent<host::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->renderMode, host::RenderMode::ScreenSpaceOverlay);
    ASSERT_TRUE(hud->getComponent<host::CanvasScaler>());
    EXPECT_EQ(hud->getComponent<host::CanvasScaler>()->uiScaleMode, host::ScaleMode::ScaleWithScreenSize);

    // An assertion, because the loop and the lookups below index children 0 to 3 without checking
    // again.
    ASSERT_EQ(hud->transform().childCount(), 4);
    const char* names[] = {"Image", "Score", "Image", "Button"};  // a text's default name is "Image" too
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hud->transform().child(i)->sceneObject().name(), names[i]) << i;
    EXPECT_TRUE(hud->transform().child(0)->sceneObject().getComponent<host::Image>());
    host::Text* score = hud->transform().child(1)->sceneObject().getComponent<host::Text>();
    ASSERT_TRUE(score);
    EXPECT_EQ(score->font, host::Font::builtinResource("Arial.ttf"));
    host::SceneObject& button = hud->transform().child(3)->sceneObject();
    // createButtonInCanvas makes only the bare Button; the image and the label come later from
    // setupButtonImageAndText, which the next test calls.
    EXPECT_TRUE(button.getComponent<host::Button>());
    EXPECT_FALSE(button.getComponent<host::Image>()) << "no face yet";
    EXPECT_EQ(button.transform().childCount(), 0) << "no label yet";
}

TEST(CanvasBuiltins, ButtonFaceAndLabel) {
    Scene s;
    s.run("c = createCanvas(\"HUD\"); b = createButtonInCanvas(c, \"Go\"); "
          "setupButtonImageAndText(b, \"yellow\", \"Start\")");
    host::SceneObject* go = find(s, "Go");
    ASSERT_TRUE(go);
    host::Image* img = go->getComponent<host::Image>();
    ASSERT_TRUE(img);
    // The image must also be set as the button's target graphic; having both components on one
    // object is not enough.
    EXPECT_EQ(go->getComponent<host::Button>()->targetGraphic.get(), img);
    // The name "yellow" means 255, 235, 4 in bytes here, not the pure 255, 255, 0.
    EXPECT_EQ(img->color, (host::Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1}));
    ASSERT_EQ(go->transform().childCount(), 1);
    host::SceneObject& label = go->transform().child(0)->sceneObject();
    EXPECT_EQ(label.name(), "ButtonText");
    host::RectTransform& rt = host::RectTransform::of(label);
    // Anchors at opposite corners with both offsets at zero stretch the label over the whole
    // button, whatever size the button is given.
    EXPECT_EQ(rt.anchorMin(), (host::Vector2{0, 0}));
    EXPECT_EQ(rt.anchorMax(), (host::Vector2{1, 1}));
    EXPECT_EQ(rt.offsetMin(), (host::Vector2{0, 0}));
    EXPECT_EQ(rt.offsetMax(), (host::Vector2{0, 0}));
    ASSERT_TRUE(label.getComponent<host::Text>());
    EXPECT_EQ(label.getComponent<host::Text>()->text(), "Start");

    // A second call reuses both; a sprite handle shows the sprite.
    s.run("setupButtonImageAndText(b, spr, \"Again\"); setButtonTextAlign(b, \"middlecenter\"); "
          "setButtonTextSize(b, 17.9)");
    EXPECT_EQ(go->transform().childCount(), 1);
    // img was fetched before the second call, so this also shows that the existing image got the
    // sprite and was not replaced.
    EXPECT_EQ(img->sprite.get(), s.sprite.get());
    host::Text* t = label.getComponent<host::Text>();
    EXPECT_EQ(t->text(), "Again");
    // The script wrote "middlecenter" in lower case, so alignment names are matched without regard
    // to case.
    EXPECT_EQ(t->alignment, host::TextAnchor::MiddleCenter);
    // 17.9 is cut to 17; rounding would give 18.
    EXPECT_EQ(t->fontSize, 17);

    // Three calls that cannot apply: an unknown alignment name, an object that is no button, and a
    // text. The label must keep its alignment and no error may be logged; warnings are not counted
    // here.
    host::LogCapture log;
    s.run("setButtonTextAlign(b, \"sideways\"); setButtonTextAlign(obj, \"MiddleLeft\"); setButtonTextSize(txt, 3)");
    EXPECT_EQ(t->alignment, host::TextAnchor::MiddleCenter);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

TEST(CanvasBuiltins, RectanglesAndLayouts) {
    Scene s;
    // setRectTransformXY takes a vector or two numbers. Only x and y of the vector count, so (5,
    // 6, 7) gives (5, 6); the two-number form is tried further down.
    s.run("c = createCanvas(\"HUD\"); i = createImageInCanvas(c, \"Panel\"); "
          "setRectTransformSize(i, 300, 200); setRectTransformPivot(i, 0, 1); "
          "setRectTransformAnchors(i, 0.1, 0.2, 0.9, 0.8); setRectTransformXY(i, makeVec3(5, 6, 7)); "
          "addVerticalLayout(i); addLayoutElement(i)");
    host::SceneObject* panel = find(s, "Panel");
    ASSERT_TRUE(panel);
    host::RectTransform& rt = host::RectTransform::of(*panel);
    EXPECT_EQ(rt.pivot(), (host::Vector2{0, 1}));
    EXPECT_EQ(rt.anchorMin(), (host::Vector2{0.1f, 0.2f}));
    EXPECT_EQ(rt.anchorMax(), (host::Vector2{0.9f, 0.8f}));
    EXPECT_EQ(rt.anchoredPosition(), (host::Vector2{5, 6}));
    EXPECT_TRUE(panel->getComponent<host::VerticalLayoutGroup>());
    EXPECT_TRUE(panel->getComponent<host::LayoutElement>());
    s.run("setRectTransformXY(i, 8, 9)");
    EXPECT_EQ(rt.anchoredPosition(), (host::Vector2{8, 9}));

    // Left, top, right, bottom: the second number moves the bottom edge and the third the right.
    s.run("setRectTransformAnchors(i, 0, 0, 1, 1); setRectTransformLeftTopRightBottom(i, 10, 20, -10, -20)");
    // The first pair of numbers becomes offsetMin and the second pair offsetMax. With the anchors
    // at the parent's corners, offsets are measured from its edges, so -10 lies ten units inside
    // the right edge.
    EXPECT_EQ(rt.offsetMin(), (host::Vector2{10, 20}));
    EXPECT_EQ(rt.offsetMax(), (host::Vector2{-10, -20}));
}

TEST(CanvasBuiltins, ScreenPointsAndErrors) {
    // Set before the canvas is built, because the expected point below is worked out from a screen
    // of 800 by 600.
    host::Screen::setSize(800, 600);
    {
        // The inner block ends this scene before the table rows run.
        Scene s;
        s.run("c = createCanvas(\"HUD\"); i = createImageInCanvas(c, \"Panel\"); setRectTransformSize(i, 100, 100)");
        // No frame is stepped between building the panel and measuring it, so its rectangle has to
        // be brought up to date by hand.
        host::Canvas::forceUpdateCanvases();
        // The panel sits at the screen's centre; its pivot is its middle.
        EXPECT_EQ(Scene::printed(s.eval("screenPointToLocalPointInRectangle(i, makeVec3(410, 290, 0))")),
                  Scene::printed(s.eval("makeVec3(10, -10, 0)")));
    }
    // Where a call gives nothing to read back, the expression is a plain 0 and the message is what
    // counts. The space after RectTransform in the first row belongs to the expected text.
    runRows({
        {"size without a rectangle", "setRectTransformSize(mat, 1, 2)", "0", "0",
         "Function_setRectTransformSize requires RectTransform "},
        {"pivot without a rectangle", "setRectTransformPivot(mat, 1, 2)", "0", "0",
         "Function_setRectTransformPivot requires RectTransform"},
        {"anchors without a rectangle", "setRectTransformAnchors(mat, 0, 0, 1, 1)", "0", "0",
         "Function_setRectTransformAnchors requires RectTransform"},
        {"position without a rectangle", "setRectTransformXY(mat, 1, 2)", "0", "0",
         "Function_setRectTransformXY requires RectTransform"},
        {"edges without a rectangle", "setRectTransformLeftTopRightBottom(mat, 1, 2, 3, 4)", "0", "0",
         "Function_setRectTransformLeftTopRightBottom requires RectTransform"},
        {"conversion without a rectangle", "", "screenPointToLocalPointInRectangle(mat, makeVec3(1, 2, 0))",
         "<no value>", "screenPointToLocalPointInRectangle requires RectTransform"},
        {"an element needs a canvas", "", "createImageInCanvas(mat)", "<no value>",
         "Function_createImageInCanvas: requires a canvas"},
    });
}

TEST(FlowBuiltins, CinematicCamerasAndHints) {
    Scene s;
    host::SceneObject* a = s.world.createObject("CamA");
    host::Camera& ca = a->addComponent<host::Camera>();
    host::SceneObject* b = s.world.createObject("CamB");
    host::Camera& cb = b->addComponent<host::Camera>();
    s.bind("ca", SVM::ScriptValue::makeObject(a));
    s.bind("cb", SVM::ScriptValue::makeObject(b));
    // Switching to the second camera has to turn the first one off, so that one cinematic camera
    // at most is enabled.
    s.run("activateCinematicCamera(ca); activateCinematicCamera(cb)");
    EXPECT_FALSE(ca.enabled());
    EXPECT_TRUE(cb.enabled());
    s.run("disableCinematic()");
    EXPECT_FALSE(cb.enabled());
    // Calling disableCinematic again with no cinematic running must do no harm. A delay of 0 is
    // not kept as 0: the manager then holds -1, while 2.5 below is kept as given.
    s.run("disableCinematic(); setCinematicSkipButtonDelay(0)");
    // Asserted because the manager is read through this pointer from here on.
    ASSERT_TRUE(CinematicManager::Singleton);
    EXPECT_EQ(CinematicManager::Singleton->curDelaytoShowButton, -1.0f);
    s.run("setCinematicSkipButtonDelay(2.5)");
    EXPECT_EQ(CinematicManager::Singleton->curDelaytoShowButton, 2.5f);

    // Without a hint arrow in the scene, present arguments do nothing and log nothing.
    host::LogCapture log;
    s.run("setUIHintArrowText(\"Here\"); setUIHintArrowPosition(obj); setUIHintArrowPosition(mat); "
          "setUIHintArrowVisible(1); setGameMode(1, \"TeamMatch\"); setCinematicText(\"Hello\")");
    // Warnings and errors are added up, so a message at either level fails the check.
    EXPECT_EQ(log.count(host::LogLevel::Warning) + log.count(host::LogLevel::Error), 0u);
}

TEST(FlowBuiltins, ChecksAndTheirWarnings) {
    // linkHealthBar3D wants exactly two scene objects, so both a third argument and a material are
    // refused with the same text. The last row calls functions with arguments they accept and
    // names no message. It includes setUITarget with a vector, which shows that a point will do
    // there as well as an object.
    runRows({
        {"a cinematic needs an object", "activateCinematicCamera(mat)", "0", "0",
         "Function_activateCinematicCamera: NULL object given"},
        {"hint text needs an argument", "setUIHintArrowText()", "0", "0",
         "Function_setUIHintArrowText: requires NON-null arg"},
        {"hint position needs an argument", "setUIHintArrowPosition()", "0", "0",
         "Function_setUIHintArrowPosition: requires NON-null arg"},
        {"hint visibility needs an argument", "setUIHintArrowVisible()", "0", "0",
         "Function_setUIHintArrowVisible: requires NON-null arg"},
        {"target needs an object", "setUITarget()", "0", "0", "Function_setUITarget: requires NON-null object"},
        {"target visibility needs an argument", "setUITargetVisible()", "0", "0",
         "Function_setUITargetVisible: requires argument"},
        {"3D hint needs an object", "create3DHintFor(mat, \"x\")", "0", "0",
         "Function_create3DHintFor: requires NON-null object"},
        {"health bar link with three objects", "linkHealthBar3D(obj, par, top)", "0", "0",
         "Function_linkHealthBar3D: requires two non-null objects"},
        {"health bar link of a material", "linkHealthBar3D(obj, mat)", "0", "0",
         "Function_linkHealthBar3D: requires two non-null objects"},
        {"health bar removal needs one object", "destroyLinkedHealthBar()", "0", "0",
         "Function_destroyLinkedHealthBar: requires object"},
        {"the rest only read", "createHealthBar3D(); createExplosion(\"big\"); showInfoBox(\"a\", \"b\"); "
         "showRestartOrExitDialogBox(); exitToMainMenu(); setAutoGameEndingEnabled(1); "
         "setRandomItemsSpawnShowerEnabled(0); setUITarget(makeVec3(1, 2, 3)); setUITargetVisible(1)",
         "linkHealthBar3D(obj, par)", "<no value>"},
    });
}

// ---- streams, preferences, files, textures, packages ----

struct Receiver {
    // Owned by this struct and closed in its destructor, so a Receiver is made once per test and
    // not copied.
    int fd = -1;
    // Already in host byte order, ready to be passed to scripts or to sendTo.
    int port = 0;
    // Binds to port 0, which lets the system pick a free port, and then asks which one it was.
    // Test runs side by side thus do not compete for a fixed number. The socket does not block,
    // which is what lets take() end once the queue is empty.
    Receiver() {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Bound to loopback alone, so traffic from other machines cannot end up in the counts.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~Receiver() { close(fd); }
    // Every datagram waiting now; loopback delivery is immediate.
    std::vector<std::vector<uint8_t>> take() {
        std::vector<std::vector<uint8_t>> out;
        // recv drops whatever part of a datagram does not fit its buffer. 4096 bytes are well
        // above the 1472 that one datagram may hold here.
        uint8_t buf[4096];
        for (;;) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            // Each recv takes one datagram. With none left the call fails at once and ends the
            // loop; an empty datagram returns 0 and is still kept.
            if (n < 0) break;
            out.emplace_back(buf, buf + n);
        }
        return out;
    }
};

TEST(StreamBuiltins, ADatagramRoundTripOverLoopback) {
    // The count of sent datagrams outlives a Scene, so sends from earlier tests could otherwise
    // use up part of this test's budget.
    host::Datagram::resetRateForTests();
    Receiver rx;
    Scene s;
    // Script numbers are floats; a port is at most 65535, which a float holds exactly.
    s.bind("port", SVM::ScriptValue::makeFloat(float(rx.port)));
    host::LogCapture log;
    s.run("st = createBinaryStream(); writeInt(st, 258); writeByte(st, 7); writeByte(st, 300); "
          "udpSendTo(st, \"127.0.0.1\", port)");
    auto got = rx.take();
    ASSERT_EQ(got.size(), 1u) << "one datagram, even with the position at the end";
    // writeInt puts the lowest byte first: 258 is 1 * 256 + 2, hence 2, 1, 0, 0. writeByte keeps
    // the low eight bits, so 300 becomes 300 - 256 = 44.
    EXPECT_EQ(got[0], (std::vector<uint8_t>{2, 1, 0, 0, 7, 44}));

    s.run("udpSendTo(st)");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_udpSendTo: requires 3 arguments (stream,ip,port)"));
    s.run("udpSendTo(obj, \"127.0.0.1\", port)");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_udpSendTo: requires argument (stream)"));
    // Host names are not looked up: even "localhost" is refused, and so is port 0.
    s.run("udpSendTo(st, \"localhost\", port); udpSendTo(st, \"127.0.0.1\", 0)");
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "is not a dotted IPv4 address"));
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "port 0 is outside 1..65535"));
    // take() emptied the queue before, so anything found here would come from one of the refused
    // calls.
    EXPECT_TRUE(rx.take().empty());

    // Too big for one datagram, and too many in a second: refused, the frame never waits.
    std::string fill = "big = createBinaryStream()";
    // 400 integers of four bytes each make the 1600 bytes named in the message below.
    for (int i = 0; i < 400; ++i) fill += "; writeInt(big, " + std::to_string(i) + ")";
    s.run(fill + "; udpSendTo(big, \"127.0.0.1\", port)");
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "1600 bytes are more than the 1472 allowed"));
    for (int i = 0; i < host::Datagram::kMaxPerSecond + 5; ++i) s.run("udpSendTo(st, \"127.0.0.1\", port)");
    EXPECT_LE(rx.take().size(), size_t(host::Datagram::kMaxPerSecond));
    // Only part of the message is matched. The limit per sender and the limit over all senders
    // both contain these words, so either one may be what stops the loop.
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "datagrams in a second"));
}

namespace {
// Time stands still unless a test adds to this value. It is not set back between tests; clearing
// the rate count is what gives each one a fresh start.
std::chrono::steady_clock::time_point g_frozenNow{};
std::chrono::steady_clock::time_point frozenClock() { return g_frozenNow; }

// Holds the datagram clock still for one test and puts everything back after it.
struct FrozenDatagrams {
    // The clock is swapped before the count is cleared, so counting starts on frozen time and no
    // second can run out halfway through a burst of sends.
    FrozenDatagrams() {
        host::Datagram::setClockForTests(&frozenClock);
        host::Datagram::resetRateForTests();
    }
    // A destructor runs even when a failed assertion leaves the test early, so the real clock
    // comes back in that case too.
    ~FrozenDatagrams() {
        host::Datagram::setClockForTests(nullptr);
        host::Datagram::resetRateForTests();
        // Tests may add destinations to the shared list; this cuts it back to loopback alone.
        host::Datagram::setAllowedDestinations({"127.0.0.1"});
    }
};
}  // namespace

TEST(StreamBuiltins, DatagramsGoOnlyToListedDestinations) {
    FrozenDatagrams frozen;
    Receiver rx;
    Scene s;
    s.bind("port", SVM::ScriptValue::makeFloat(float(rx.port)));
    s.run("st = createBinaryStream(); writeByte(st, 1)");
    struct Case {
        const char* name;
        const char* address;
        const char* reason;  // empty: sent
    };
    const Case cases[] = {
        {"loopback is listed", "127.0.0.1", ""},
        {"a LAN address is not", "192.168.1.20", "192.168.1.20 is not on the list of datagram destinations"},
        {"broadcast", "255.255.255.255", "255.255.255.255 is a broadcast or multicast address"},
        {"multicast", "239.1.2.3", "239.1.2.3 is a broadcast or multicast address"},
        {"any address", "0.0.0.0", "0.0.0.0 is a broadcast or multicast address"},
    };
    // The multicast address is put on the list on purpose. It must still be refused, and for being
    // multicast, which shows that listing an address does not override that check.
    host::Datagram::allowDestination("239.1.2.3");
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from an earlier one cannot satisfy or
        // spoil this one.
        host::LogCapture log;
        s.run(std::string("udpSendTo(st, \"") + c.address + "\", port)");
        if (*c.reason)
            EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, c.reason)) << c.name;
        else
            EXPECT_TRUE(log.lines().empty()) << c.name;
    }
    // Counts what really arrived, in addition to what was logged: five attempts, one datagram.
    EXPECT_EQ(rx.take().size(), 1u) << "only the loopback datagram left";
}

TEST(StreamBuiltins, DatagramRatesPerThreadAndInAll) {
    FrozenDatagrams frozen;
    Receiver rx;
    Scene s;
    s.bind("port", SVM::ScriptValue::makeFloat(float(rx.port)));
    s.run("st = createBinaryStream(); writeByte(st, 1)");
    // It gets the same stream and port as the first, so the two differ only in which thread is
    // sending.
    SVM::ASTInput_Basic other;  // a second script thread
    other.setVariable("st", s.ctx.getVariable("st"));
    other.setVariable("port", s.ctx.getVariable("port"));
    // Parses the call once and evaluates the tree repeatedly, each time on behalf of the given
    // thread.
    auto send = [](SVM::ASTInput_Basic& thread, int times) {
        auto ast = SVM::ParseAST::parseAST("udpSendTo(st, \"127.0.0.1\", port)", nullptr);
        for (int i = 0; i < times; ++i) ast->evaluateAST(thread);
    };
    host::LogCapture log;
    // The first thread tries five more than its budget and the second exactly its budget. The
    // first one's surplus must not eat into the second's share, so two full budgets arrive.
    send(s.ctx, host::Datagram::kMaxPerSecondPerSender + 5);
    send(other, host::Datagram::kMaxPerSecondPerSender);
    EXPECT_EQ(rx.take().size(), size_t(2 * host::Datagram::kMaxPerSecondPerSender))
        << "each thread has a budget of its own";
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "datagrams in a second from one sender"));

    std::string error;
    const uint8_t byte = 7;
    int sent = 0;
    // Ten further senders are made up by number and call sendTo directly. Each stays within its
    // own budget, so only the limit over all senders can stop them.
    for (uintptr_t sender = 100; sender < 110; ++sender)
        for (int i = 0; i < host::Datagram::kMaxPerSecondPerSender; ++i)
            sent += host::Datagram::sendTo("127.0.0.1", rx.port, {&byte, 1}, error, sender);
    // What the two script threads sent counts against the shared limit as well, so only the
    // remainder is left for these senders.
    EXPECT_EQ(sent, host::Datagram::kMaxPerSecond - 2 * host::Datagram::kMaxPerSecondPerSender);
    EXPECT_EQ(error, "more than " + std::to_string(host::Datagram::kMaxPerSecond) + " datagrams in a second");
    // Moves the frozen clock on by one whole second, after which sender 100 may send again.
    g_frozenNow += std::chrono::seconds(1);
    EXPECT_TRUE(host::Datagram::sendTo("127.0.0.1", rx.port, {&byte, 1}, error, 100)) << "a new second";
}

TEST(StreamBuiltins, PreferencesFilesAndTextures) {
    // Keeps the preferences written here away from a settings file on disk.
    host::Prefs::useMemoryOnly();
    const std::string data = ::testing::TempDir() + "script_files";
    host::Files::createFolders(data + "/notes");
    host::Files::writeText(data + "/notes/a.txt", "line one\nline two");
    // 1048577 bytes, one more than the 1 MiB that may be read.
    host::Files::writeText(data + "/notes/big.txt", std::string((size_t(1) << 20) + 1, 'x'));
    host::Paths::setDataFolder(data);
    host::Prefs::setString("AgreedGDPR", "1");
    // These two strings have to stay alive until runRows is done, because the rows hold pointers
    // into them from c_str().
    const std::string fullRead = "fileReadAllText(\"" + data + "/notes/a.txt\")";
    const std::string longKey = "setPlayerPrefsString(\"" + std::string(257, 'k') + "\", 1)";
    // Preferences are not part of a Scene, so what one row stores is still there for the next. The
    // row expecting "unset" for AgreedGDPR must therefore stay ahead of the one that writes it.
    // That write lands on a separate script key: the script reads back its own "0" while the
    // game's "1" is untouched.
    runRows({
        {"the game's own keys can't be read", "", "getPlayerPrefsString(\"AgreedGDPR\", \"unset\")", "unset"},
        {"nor written", "setPlayerPrefsString(\"AgreedGDPR\", \"0\")",
         "getPlayerPrefsString(\"AgreedGDPR\", \"unset\")", "0"},
        {"a key too long is refused", longKey.c_str(), "getPlayerPrefsString(\"kk\", \"unset\")", "unset",
         "Function_setPlayerPrefsString: keys hold at most 256 bytes and values 16384 as stored (a control "
         "character takes six); nothing stored under kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"},
        {"a file over 1 MiB is not read", "", "fileReadAllText(\"notes/big.txt\")", "<no value>",
         "Function_fileReadAllText: could not read notes/big.txt"},
        {"stored and read", "setPlayerPrefsString(\"nick\", \"Ash\")", "getPlayerPrefsString(\"nick\", \"x\")", "Ash"},
        {"never stored: the default", "", "getPlayerPrefsString(\"none\", \"fallback\")", "fallback"},
        {"never stored, no default: empty", "", "getPlayerPrefsString(\"none\")", ""},
        {"a file in the data folder", "", "fileReadAllText(\"notes/a.txt\")", "line one\nline two"},
        {"the same by its full path", "", fullRead.c_str(), "line one\nline two"},
        {"outside the game's folders", "", "fileReadAllText(\"/etc/hostname\")", "<no value>",
         "Function_fileReadAllText: /etc/hostname lies outside the game's data and content folders"},
        {"climbing out", "", "fileReadAllText(\"../x.txt\")", "<no value>"},
        {"missing", "", "fileReadAllText(\"notes/none.txt\")", "<no value>",
         "Function_fileReadAllText: could not read notes/none.txt"},
        {"a loaded texture by name", "t = findTextureInAssets(\"bricks\")", "t.classname", "Texture2D"},
        {"no texture of that name holds nothing", "t = findTextureInAssets(\"marble\")", "t.classname", "ErrorClass"},
        {"banner", "", "downloadAndShowBanner(\"a\", \"b\", \"c\", \"d\", \"e\")", "<no value>"},
        {"package needs two arguments", "", "instantiateGameObjectFromBundle(\"pkg\")", "<no value>",
         "Requires two arguments."},
        {"a package never downloaded", "", "instantiateGameObjectFromBundle(\"pkg\", \"Crate\")", "<no value>",
         "Function_instantiateGameObjectFromBundle: No such bundle: pkg"},
    });
    EXPECT_EQ(host::Prefs::getString("AgreedGDPR"), "1") << "scripts write under their own prefix";
    EXPECT_EQ(host::Prefs::getString("script.nick"), "Ash");
    EXPECT_FALSE(host::Prefs::hasKey("nick"));
    // The data folder is shared by the whole process, so it is emptied again for the tests that
    // follow.
    host::Paths::setDataFolder("");
}

TEST(StreamBuiltins, ScriptPreferencesHaveABoundedNumberOfKeys) {
    host::Prefs::useMemoryOnly();
    for (int i = 0; i < 40; ++i) host::Prefs::setString("game" + std::to_string(i), "x");  // not counted
    Scene s;
    // Keys k0 to k511 fill the allowance exactly, which makes k512 the first one too many.
    // Capturing starts after this, so only that refusal is looked at.
    for (int i = 0; i < 512; ++i) s.eval("setPlayerPrefsString(\"k" + std::to_string(i) + "\", 1)");
    host::LogCapture log;
    s.eval("setPlayerPrefsString(\"k512\", 1)");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "Function_setPlayerPrefsString: scripts keep at most 512 keys; nothing stored under k512"));
    EXPECT_EQ(Scene::printed(s.eval("getPlayerPrefsString(\"k512\", \"none\")")), "none");
    // The limit applies to new keys. Overwriting k0 adds none, so it works even when the store is
    // full.
    s.eval("setPlayerPrefsString(\"k0\", 2)");
    EXPECT_EQ(Scene::printed(s.eval("getPlayerPrefsString(\"k0\")")), "2") << "a stored key can still change";
    // The 40 game keys lack the prefix and are left out, and the refused k512 has left nothing
    // behind.
    EXPECT_EQ(host::Prefs::countKeysWithPrefix("script."), 512u);
}

TEST(StreamBuiltins, ScriptPreferencesAreCappedByTheSizeTheyTakeInTheFile) {
    // Sizes are counted as written to the file, escapes included, against 16384 bytes for a value
    // and 256 for a key. Control characters take six: 2730 * 6 = 16380 fits, 2731 * 6 = 16386 does
    // not. Quotes and line breaks take two: 8193 * 2 = 16386 is over, 8192 * 2 = 16384 just fits.
    // A key of 43 control characters comes to 258. The last row is 8191 + 8191 + 2 = 16384.
    struct Case {
        const char* name;
        std::string key, value;
        bool stored;
    } cases[] = {
        {"plain letters up to the cap", "k", std::string(16384, 'v'), true},
        {"one letter over", "k", std::string(16385, 'v'), false},
        {"control characters take six bytes each", "k", std::string(2730, '\x01'), true},
        {"so 2731 of them are over", "k", std::string(2731, '\x01'), false},
        {"quotes take two", "k", std::string(8193, '"'), false},
        {"line breaks take two", "k", std::string(8192, '\n'), true},
        {"a key of control characters", std::string(43, '\x02'), "v", false},
        {"UTF-8 letters take their bytes", "k", std::string(8191, 'a') + std::string(8191, 'b') + "\xC3\xA9", true},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty store; several use the same key, and one stored earlier
        // would hide a refusal.
        host::Prefs::useMemoryOnly();
        Scene s;
        // Key and value are bound as variables, so their quotes, line breaks and control
        // characters need no escaping in script text.
        s.bind("key", SVM::ScriptValue::makeString(c.key));
        s.bind("value", SVM::ScriptValue::makeString(c.value));
        host::LogCapture log;
        s.eval("setPlayerPrefsString(key, value)");
        EXPECT_EQ(host::Prefs::hasKey("script." + c.key), c.stored) << c.name;
        // A refusal warns exactly once and a stored value does not warn at all.
        EXPECT_EQ(log.count(host::LogLevel::Warning), c.stored ? 0u : 1u) << c.name;
    }
}

TEST(StreamBuiltins, WhatScriptsStoreNeverMakesTheSettingsFileUnreadable) {
    const std::string data = ::testing::TempDir() + "script_prefs_full";
    // Clears what an interrupted earlier run may have left, since its settings would be loaded
    // along with this test's.
    std::filesystem::remove_all(data);
    host::Prefs::useFolder(data);
    host::Prefs::setInt("score", 4500);
    host::Prefs::setInt("AgreedGDPR", 1);
    {
        Scene s;
        // Takes 16384 * 6 = 98304 bytes once escaped, far over the cap, so it is refused each
        // time; the 2730 characters below come to 16380 and are accepted.
        s.bind("value", SVM::ScriptValue::makeString(std::string(16384, '\x01')));
        s.bind("fits", SVM::ScriptValue::makeString(std::string(2730, '\x01')));
        host::LogCapture log;
        // 600 keys are tried and 512 are kept. A key is 40 control characters and up to three
        // digits, at most 40 * 6 + 3 = 243 bytes, so the limit on key length does not interfere.
        for (int i = 0; i < 600; ++i) {
            s.bind("key", SVM::ScriptValue::makeString(std::string(40, '\x03') + std::to_string(i)));
            s.eval("setPlayerPrefsString(key, value)");
            s.eval("setPlayerPrefsString(key, fits)");
        }
    }
    EXPECT_EQ(host::Prefs::countKeysWithPrefix("script."), 512u);
    ASSERT_TRUE(host::Prefs::save());
    // Even with the scripts' share full of values close to the cap, the file must stay below three
    // quarters of its limit, which leaves the rest for the game's own settings.
    EXPECT_LT(*host::Files::size(data + "/prefs.json"), host::PrefsStore::kMaxFileBytes / 4 * 3);
    host::Prefs::useFolder(data);  // the next start
    // These values have been through the file: had it been refused on loading, the game's score
    // and consent would be gone along with the scripts' keys.
    EXPECT_EQ(host::Prefs::getInt("score"), 4500);
    EXPECT_EQ(host::Prefs::getInt("AgreedGDPR"), 1);
    EXPECT_EQ(host::Prefs::countKeysWithPrefix("script."), 512u);
    // Lets go of the folder before deleting it, so that later saves do not go there.
    host::Prefs::useMemoryOnly();
    std::filesystem::remove_all(data);
}

TEST(StreamBuiltins, TemplatesComeOnlyOutOfListedPackages) {
    const std::string data = ::testing::TempDir() + "script_packages";
    host::Paths::setDataFolder(data);
    // A static switch, so it is set before the manager is first used here and turned off again at
    // the end.
    BundlesManager::bDontCallTryToGetMapsList = true;
    Scene s;
    BundlesManager* bm = BundlesManager::Singleton();
    // Writes a package holding a Crate template and a text asset; listed with its digest unless told.
    auto writePackage = [&](const std::string& name, bool listed) {
        // The file path is built from the cleaned name, while the list entry below keeps the name
        // as given, since that is what scripts pass.
        const std::string local = BundlesManager::sanitizeBundleName(name);
        auto bytes = [](std::string_view t) { return std::vector<uint8_t>(t.begin(), t.end()); };
        auto bundle = host::buildBundle({
            {"templates/Crate.json", bytes(R"({"name":"Crate"})")},
            {"text/boot.txt", bytes("hi")},
        });
        // A failed assertion inside this lambda leaves only the lambda; the test itself goes on
        // and its cases then fail.
        ASSERT_TRUE(bundle);
        auto package = host::buildPackage(BundlesManager::getIndependentPath(local), *bundle);
        ASSERT_TRUE(package);
        const std::string file = BundlesManager::constructBundleZipPath(local);
        ASSERT_TRUE(host::Files::createFolders(host::Files::folder(file)));
        ASSERT_TRUE(host::Files::writeBytes(file, *package));
        auto entry = std::make_shared<PackageWrapper>();
        entry->package = name;
        // The digest is taken from the file just written, so this has to come after writeBytes.
        // The other branch stores a fixed text that the file will not match.
        entry->package_md5 = listed ? BundlesManager::CalculateMD5(file) : std::string("0123456789abcdef");
        bm->allAvailablePacks.push_back(entry);
    };
    writePackage("crates", true);
    writePackage("tampered", false);
    struct Case {
        const char* name;
        const char* call;
        const char* expected;  // the copy's name, or <no value>
        const char* warning;   // empty when none
    };
    // Both packages hold the same contents, so the last case can fail only because of its digest.
    // Barrel is in no package, while boot is there as a text; the two get different messages.
    const Case cases[] = {
        {"a listed package gives a copy", "instantiateGameObjectFromBundle(\"crates\", \"Crate\")",
         "Crate(Clone)", ""},
        {"no such object", "instantiateGameObjectFromBundle(\"crates\", \"Barrel\")", "<no value>",
         "Function_instantiateGameObjectFromBundle: No such object: Barrel inside crates"},
        {"not a template", "instantiateGameObjectFromBundle(\"crates\", \"boot\")", "<no value>",
         "Function_instantiateGameObjectFromBundle: Wrong type of object: boot inside crates"},
        {"a package changed since it was listed", "instantiateGameObjectFromBundle(\"tampered\", \"Crate\")",
         "<no value>",
         "Function_instantiateGameObjectFromBundle: tampered does not match the world list; nothing is copied"},
    };
    for (const Case& c : cases) {
        host::LogCapture log;
        SVM::ValuePtr copy = s.eval(c.call);
        // A call that gives no value returns a null pointer, which is turned into the same text
        // the table uses.
        EXPECT_EQ(copy ? copy->getGameObject()->name() : "<no value>", c.expected) << c.name;
        if (*c.warning) {
            EXPECT_TRUE(log.contains(host::LogLevel::Warning, c.warning)) << c.name;
        }
        if (copy) {
            // The copy has to be active in the scene right away, without a further call from the
            // script.
            EXPECT_TRUE(copy->getGameObject()->activeInHierarchy()) << c.name;
        }
    }
    BundlesManager::bDontCallTryToGetMapsList = false;
    host::Paths::setDataFolder("");
}

// ---- component fields by name ----

class Beacon : public host::Component {
    HOST_COMPONENT(Beacon, host::Component)
public:
    // The starting values double as the results expected from the reads in the test, so changing
    // one here means changing its row as well.
    float brightness = 0.5f;
    int wicks = 2;
    std::string label = "old";
    host::Vector3 offset{1, 2, 3};
    host::Vector2 aim{0.5f, 2};
    host::Ref<host::Transform> hook;
    host::Ref<host::SceneObject> owner;
    host::Ref<host::Camera> lens;
    // Left empty throughout, to try both reading and writing a field that points at nothing.
    host::Ref<host::SceneObject> nothing;
    float secret = 7;  // scene data only
    static void describe(host::TypeBuilder<Beacon>& t) {
        constexpr uint32_t S = host::MarkScriptVisible;
        t.field("brightness", &Beacon::brightness, S)
            .field("wicks", &Beacon::wicks, S)
            .field("label", &Beacon::label, S)
            .field("offset", &Beacon::offset, S)
            .field("aim", &Beacon::aim, S)
            .field("hook", &Beacon::hook, S)
            .field("owner", &Beacon::owner, S)
            .field("lens", &Beacon::lens, S)
            .field("nothing", &Beacon::nothing, S)
            .field("secret", &Beacon::secret);
    }
};
HOST_REGISTER(Beacon)

TEST(SceneBuiltins, FieldsByName) {
    Scene s;
    // The reference stays in use to the end of the test, so it shows directly what the script's
    // writes changed.
    Beacon& l = s.top->addComponent<Beacon>();
    l.hook = &s.parent->transform();
    l.owner = s.box;
    l.lens = s.camera;
    // Results are compared as printed text, so a whole number and a two-part vector look just like
    // what a script would show. A Transform field gives the object it belongs to, hence Parent.
    struct Row {
        const char* name;
        const char* expr;
        const char* expected;
    } reads[] = {
        {"a float", "getFieldValue(top, \"Beacon\", \"brightness\")", "0.5"},
        {"a whole number as text", "getFieldValue(top, \"Beacon\", \"wicks\")", "2"},
        {"a text", "getFieldValue(top, \"Beacon\", \"label\")", "old"},
        {"a vector", "getFieldValue(top, \"Beacon\", \"offset\")", "(1.0, 2.0, 3.0)"},
        {"a flat vector as its text", "getFieldValue(top, \"Beacon\", \"aim\")", "(0.5, 2.0)"},
        {"a transform gives its object", "getFieldValue(top, \"Beacon\", \"hook\")", "[Object=Parent]"},
        {"a scene object", "getFieldValue(top, \"Beacon\", \"owner\")", "[Object=Box]"},
        {"an empty field: no value", "getFieldValue(top, \"Beacon\", \"nothing\")", "<no value>"},
    };
    for (const Row& r : reads) EXPECT_EQ(Scene::printed(s.eval(r.expr)), r.expected) << r.name;

    // Each write differs from the starting value, so a field that was skipped can be told from one
    // that was set.
    s.run("setFieldValue(top, \"Beacon\", \"brightness\", 0.75); setFieldValue(top, \"Beacon\", \"wicks\", 9); "
          "setFieldValue(top, \"Beacon\", \"label\", \"new\"); setFieldValue(top, \"Beacon\", \"offset\", makeVec3(4, 5, 6)); "
          "setFieldValue(top, \"Beacon\", \"hook\", obj); setFieldValue(top, \"Beacon\", \"owner\", par); "
          "setFieldValue(top, \"Beacon\", \"nothing\", obj); setFieldValue(top, \"Beacon\", \"lens\", obj)");
    EXPECT_FLOAT_EQ(l.brightness, 0.75f);
    EXPECT_EQ(l.wicks, 2) << "whole numbers are not set";
    EXPECT_EQ(l.label, "old") << "texts are not set";
    EXPECT_EQ(l.offset, (host::Vector3{4, 5, 6}));
    // The script passed an object, and the field took that object's transform.
    EXPECT_EQ(l.hook.get(), &s.box->transform());
    EXPECT_EQ(l.owner.get(), s.parent);
    EXPECT_FALSE(l.nothing) << "a field holding nothing stays so";
    EXPECT_EQ(l.lens.get(), s.camera) << "Box has no camera: nothing set";
}

TEST(SceneBuiltins, FieldsByNameRefusals) {
    // An unmarked field gets the same message as one that does not exist, for reading and for
    // writing. sqrt(-1) is not a number, and brightness must keep its 0.5. Odd spellings in the
    // messages are part of the expected text and have to match what is logged.
    runRows({
        {"unknown type", "", "getFieldValue(top, \"Lamp\", \"x\")", "<no value>", "Type Lamp is not known."},
        {"the object lacks the type", "", "getFieldValue(top, \"Camera\", \"x\")", "<no value>",
         "GameObject has no compoent of class Camera."},
        {"the type lacks the field", "b = addComponent(top, \"Beacon\")",
         "getFieldValue(top, \"Beacon\", \"colour\")", "<no value>", "Type Beacon dont have field colour."},
        {"a field not marked for scripts is not read", "b = addComponent(top, \"Beacon\")",
         "getFieldValue(top, \"Beacon\", \"secret\")", "<no value>", "Type Beacon dont have field secret."},
        {"nor written", "b = addComponent(top, \"Beacon\")", "setFieldValue(top, \"Beacon\", \"secret\", 1)",
         "<no value>", "Type Beacon dont have field secret."},
        {"a number that is not finite is not written",
         "b = addComponent(top, \"Beacon\"); setFieldValue(top, \"Beacon\", \"brightness\", sqrt(-1))",
         "getFieldValue(top, \"Beacon\", \"brightness\")", "0.5",
         "Function_setFieldValue: refusing a value that is not finite for brightness"},
    });
}

}  // namespace
