/*
 * Checks which collision and trigger callbacks arrive, in what order and with what contents, and
 * how much work is done when nobody listens. Listeners append to a list owned by the test, so the
 * order of its lines is the order of the calls. A test steps the world, then looks for single
 * lines or folds the list with runs to check a whole sequence. The later tests also read the
 * manifold and broadphase pair counts, which must stay at zero until a listener or a dynamic body
 * makes a pair matter.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsFixture.h"

namespace {

using namespace physicstest;

// Collapses runs of equal lines into "line xN" so sequences read at a glance.
std::vector<std::string> runs(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size();) {
        size_t j = i;
        while (j < lines.size() && lines[j] == lines[i]) ++j;
        // A line that stands alone gets no suffix: a, a, b becomes "a x2", "b". Equal lines with
        // another one between them are not merged.
        out.push_back(j - i > 1 ? lines[i] + " x" + std::to_string(j - i) : lines[i]);
        i = j;
    }
    return out;
}

TEST_F(PhysicsTest, AKinematicBodyThroughATriggerEntersStaysAndExits) {
    std::vector<std::string> lines;
    SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    zone->addComponent<ContactLog>().lines = &lines;
    SceneObject* mover = dynamicBox("Mover", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    mover->getComponent<Rigidbody>()->setKinematic(true);
    mover->addComponent<ContactLog>().lines = &lines;
    // Thirty moves of 0.2 take the mover from -3 to 3. It touches the zone while its centre is
    // within 1.25 of the middle, about 13 steps, so there are well over five stays.
    for (int i = 0; i < 30; ++i) {
        mover->transform().setPosition(mover->transform().position() + Vector3(0.2f, 0, 0));
        steps(1);
    }
    std::vector<std::string> r = runs(lines);
    // Both objects write to the same list, so their stay lines alternate and do not fold into one
    // run. Two enters, two exits and at least one stay from each make six.
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(r[0], "Zone trigger enter Mover") << "the lower creation order first";
    EXPECT_EQ(r[1], "Mover trigger enter Zone");
    EXPECT_EQ(r.back(), "Mover trigger exit Zone");
    // The exits come in the same order as the enters, the zone before the mover.
    EXPECT_EQ(r[r.size() - 2], "Zone trigger exit Mover");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone trigger enter Mover"), 1);
    EXPECT_GT(std::count(lines.begin(), lines.end(), "Zone trigger stay Mover"), 5);
}

TEST_F(PhysicsTest, StaticTriggersAndStaticCollidersStaySilent) {
    std::vector<std::string> lines;
    SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    zone->addComponent<ContactLog>().lines = &lines;
    // The rock lies wholly inside the zone and both of them log, so a callback on either side
    // would show. Neither has a rigidbody, which is why none is expected.
    staticBox("Rock", {0, 0, 0}, {1, 1, 1})->addComponent<ContactLog>().lines = &lines;
    steps(5);
    EXPECT_TRUE(lines.empty());
}

TEST_F(PhysicsTest, ATriggerMadeOrEnabledAroundARestingBodyEntersAtTheNextStep) {
    std::vector<std::string> lines;
    ground();
    SceneObject* crate = dynamicBox("Crate", {0, 0.5f, 0});
    crate->addComponent<ContactLog>();
    // The crate starts at its resting height, so these 3 s are there to let it fall asleep.
    steps(150);
    ASSERT_TRUE(crate->getComponent<Rigidbody>()->isSleeping()) << "the crate has come to rest";
    // The list is connected only now, which keeps the crate's earlier contacts with the ground out
    // of it.
    crate->getComponent<ContactLog>()->lines = &lines;

    // The crate is asleep and does not move, so the overlap has to be found from the side of the
    // new collider.
    SceneObject* zone = staticBox("Zone", {0, 0.5f, 0}, {3, 3, 3});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    zone->addComponent<ContactLog>().lines = &lines;
    steps(1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone trigger enter Crate"), 1) << "made around it";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Crate trigger enter Zone"), 1);

    zone->getComponent<BoxCollider>()->setEnabled(false);
    // Disabling the zone may have disturbed the crate, so it gets time to fall asleep again. The
    // list is cleared afterwards, so the enter counted below belongs to the enabling alone.
    steps(150);
    lines.clear();
    ASSERT_TRUE(crate->getComponent<Rigidbody>()->isSleeping());
    zone->getComponent<BoxCollider>()->setEnabled(true);
    steps(1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone trigger enter Crate"), 1) << "enabled around it";
    steps(5);
    EXPECT_GT(std::count(lines.begin(), lines.end(), "Zone trigger stay Crate"), 0) << "and it stays inside";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone trigger exit Crate"), 0);
}

TEST_F(PhysicsTest, AFallingBoxHitsTheGroundWithAFullRecord) {
    std::vector<std::string> lines;
    SceneObject* g = ground();
    g->addComponent<ContactLog>().lines = &lines;
    SceneObject* box = dynamicBox("Box", {0, 1.5f, 0});
    auto& log = box->addComponent<ContactLog>();
    log.lines = &lines;
    // Keeps a copy of the first record, since each later stay overwrites lastCollision.
    std::optional<Collision> first;
    for (int i = 0; i < 60 && !first; ++i) {
        steps(1);
        // The ground is called before the box in the same step, so once a step has left lines in
        // the list, the box's log holds its own enter record too.
        if (!lines.empty()) first = log.lastCollision;
    }
    ASSERT_TRUE(first);
    EXPECT_EQ(lines[0], "Ground enter Box");
    EXPECT_EQ(lines[1], "Box enter Ground");
    EXPECT_EQ(first->gameObject.get(), g);
    EXPECT_EQ(first->collider.get(), g->getComponent<BoxCollider>());
    EXPECT_FALSE(first->rigidbody) << "the ground has no body";
    ASSERT_FALSE(first->contacts.empty());
    for (const ContactPoint& cp : first->contacts) {
        // Each side gets the normal pointing at itself, so for the box on top it points up.
        EXPECT_NEAR(cp.normal.y, 1, 1e-3f) << "from the other one towards this one";
        EXPECT_NEAR(cp.point.y, 0, 0.05f);
        EXPECT_EQ(cp.thisCollider.get(), box->getComponent<BoxCollider>());
        EXPECT_EQ(cp.otherCollider.get(), g->getComponent<BoxCollider>());
    }
    // The velocity is the other side's minus one's own. After a fall of 1 m the box moves at about
    // -4.4, so the ground comes at it with +4.4, and the ground's own record below has the
    // opposite sign.
    EXPECT_GT(first->relativeVelocity.y, 3) << "the ground rushes up at the box";
    EXPECT_GT(first->impulse.y, 0);
    Collision groundSide = g->getComponent<ContactLog>()->lastCollision;
    EXPECT_EQ(groundSide.gameObject.get(), box);
    EXPECT_EQ(groundSide.rigidbody.get(), box->getComponent<Rigidbody>());
    EXPECT_LT(groundSide.relativeVelocity.y, -3);
    steps(10);
    // The box's line closes each step because the ground, made first, is called first.
    EXPECT_EQ(lines.back(), "Box stay Ground");
    // At 8 m/s upwards the box needs about 1.6 s to come back, so the 0.4 s that follow hold the
    // exit and no new landing.
    box->getComponent<Rigidbody>()->setVelocity({0, 8, 0});
    steps(20);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Box exit Ground"), lines.end());
}

TEST_F(PhysicsTest, DestroyedAndDisabledCollidersSendNoExit) {
    struct Case {
        const char* name;
        // Takes the mover out of the zone without moving it, so the overlap ends with no
        // separation step.
        void (*end)(SceneObject& mover);
    };
    const Case cases[] = {
        {"destroyed at the end of the frame", [](SceneObject& m) { destroy(&m); }},
        {"destroyed at once", [](SceneObject& m) { destroyNow(&m); }},
        {"collider disabled", [](SceneObject& m) { m.getComponent<BoxCollider>()->setEnabled(false); }},
        {"object deactivated", [](SceneObject& m) { m.setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
        zone->getComponent<BoxCollider>()->setTrigger(true);
        zone->addComponent<ContactLog>().lines = &lines;
        SceneObject* mover = dynamicBox("Mover", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
        // Without gravity the mover stays in the middle of the zone, so it cannot fall out and
        // cause an exit of its own.
        mover->getComponent<Rigidbody>()->setUseGravity(false);
        steps(3);
        ASSERT_EQ(lines.front(), "Zone trigger enter Mover");
        c.end(*mover);
        // The first of these steps also covers the object destroyed at the end of the frame, and
        // the others would show an exit that came late.
        steps(3);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone trigger exit Mover"), 0);
        destroyNow(zone);
        // The mover is gone after the first two cases but still there after the last two, so it is
        // looked up by name; the old pointer may no longer be valid.
        for (SceneObject* o : world.allObjects(true))
            if (o->name() == "Mover") destroyNow(o);
    }
}

TEST_F(PhysicsTest, CallbacksReachTheBodysObjectForAChildCollider) {
    std::vector<std::string> lines;
    ground();
    SceneObject* car = world.createObject("Car");
    car->transform().setPosition({0, 1, 0});
    car->addComponent<Rigidbody>();
    car->addComponent<ContactLog>().lines = &lines;
    SceneObject* part = world.createObject("Bumper");
    part->transform().setParent(&car->transform(), false);
    part->addComponent<BoxCollider>();
    part->addComponent<ContactLog>().lines = &lines;
    // The collider finds the body on its parent before any step has run.
    EXPECT_EQ(part->getComponent<BoxCollider>()->attachedRigidbody(), car->getComponent<Rigidbody>());
    steps(60);
    // Both the object that holds the collider and the one that holds the body hear of the same
    // contact, each under its own name.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Bumper enter Ground"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Car enter Ground"), lines.end());
    EXPECT_NEAR(car->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, TheMatrixKeepsTriggersQuiet) {
    std::vector<std::string> lines;
    SceneObject* zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->getComponent<BoxCollider>()->setTrigger(true);
    zone->setLayer(13);
    zone->addComponent<ContactLog>().lines = &lines;
    // The probe sits inside the zone from the start and does not fall, so only its layer decides
    // whether the two meet.
    SceneObject* probe = dynamicBox("Probe", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    probe->getComponent<Rigidbody>()->setUseGravity(false);
    probe->setLayer(LayerMask::nameToLayer("OnlyCollideWithPlayer"));
    steps(2);
    EXPECT_TRUE(lines.empty());
    // The layer changes while the two already overlap, so the pair has to be looked at again
    // without any movement to cause it.
    probe->setLayer(LayerMask::nameToLayer("CoverDetector"));
    steps(2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Zone trigger enter Probe");
}

}  // namespace

namespace {

// Destroys a collider of its own body when it first touches something.
class BreakOnEnter : public Component {
    HOST_COMPONENT(BreakOnEnter, Component)
public:
    Collider* victim = nullptr;
    void onCollisionEnter(const Collision&) override {
        if (victim) destroyNow(victim);
        // Cleared so that a second enter does not destroy a collider that is already gone.
        victim = nullptr;
    }
};

TEST_F(PhysicsTest, ABodyRebuiltInsideACallbackStillDeliversItsOtherPairs) {
    std::vector<std::string> lines;
    ground();
    SceneObject* cart = world.createObject("Cart");
    // The parts start 0.1 above the ground and at equal height, so Left and Right land together
    // and both pairs wait for their callbacks in the same step.
    cart->transform().setPosition({0, 0.6f, 0});
    cart->addComponent<Rigidbody>();
    auto part = [&](const char* name, Vector3 at) {
        SceneObject* o = world.createObject(name);
        o->transform().setParent(&cart->transform(), false);
        o->transform().setLocalPosition(at);
        o->addComponent<BoxCollider>();
        return o;
    };
    SceneObject* left = part("Left", {-1, 0, 0});
    SceneObject* right = part("Right", {1, 0, 0});
    // Stands 2 m up and touches nothing. Its collider can go without ending a contact, but the
    // body's shape has to be rebuilt while the other pair is still waiting.
    SceneObject* mast = part("Mast", {0, 2, 0});
    left->addComponent<BreakOnEnter>().victim = mast->getComponent<BoxCollider>();
    right->addComponent<ContactLog>().lines = &lines;
    steps(30);
    EXPECT_EQ(mast->getComponent<BoxCollider>(), nullptr) << "the mast's collider went in the callback";
    ASSERT_FALSE(lines.empty());
    // Right's enter must arrive even though its body was rebuilt during the same round of
    // callbacks.
    EXPECT_EQ(lines.front(), "Right enter Ground");
    EXPECT_NEAR(cart->transform().position().y, 0.5f, 0.05f);
}

}  // namespace

namespace {

// Pairs that nobody listened to are skipped cheaply; a listener added later must still hear them.
TEST_F(PhysicsTest, AListenerAddedToAQuietPairHearsItFromTheNextStep) {
    ground();
    // Placed at its resting height, so the pair with the ground exists from the start and has gone
    // quiet by the time a listener comes.
    dynamicBox("Box", {0, 0.5f, 0});
    SceneObject* body = world.createObject("Body");
    body->transform().setPosition({5, 0.5f, 0});
    SceneObject* part = world.createObject("Part");
    part->transform().setParent(&body->transform(), false);
    part->addComponent<BoxCollider>();
    body->addComponent<Rigidbody>();
    steps(20);   // every hook of every type here has been tried and found quiet by now

    struct Case {
        const char* name;
        const char* listener;                          // the object that gets the listener, in turn
        const char* expected;
    };
    const Case cases[] = {
        {"on the resting body", "Box", "Box stay Ground"},
        {"on the static ground", "Ground", "Ground stay Box"},
        {"on the body's object of a child collider", "Body", "Body stay Ground"},
    };
    // One list per case, because a listener stays on its object and goes on writing while the
    // later cases run.
    std::vector<std::string> lines[3];
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        world.find(cases[i].listener)->addComponent<ContactLog>().lines = &lines[i];
        // A single step has to be enough. The line expected is a stay, not an enter, because these
        // pairs have been touching all along.
        steps(1);
        EXPECT_NE(std::find(lines[i].begin(), lines[i].end(), cases[i].expected), lines[i].end());
    }
}

}  // namespace

namespace {

// Overrides a hook without describing itself: its type is learnt, not read from a description.
class UndescribedListener : public Component {
public:
    std::vector<std::string>* lines = nullptr;
    // The only hook this type overrides, so it stays silent on stay and exit.
    void onCollisionEnter(const Collision& c) override {
        if (lines) lines->push_back(sceneObject().name() + " enter " + (c.gameObject ? c.gameObject->name() : "?"));
    }
};

// Two kinematic boxes (or a kinematic box and a static one) pass through each other: nobody is
// pushed, so only a listener makes their contact points worth finding.
TEST_F(PhysicsTest, PairsThatCannotPushEachOtherCostAManifoldOnlyForAListener) {
    struct Case {
        const char* name;
        bool staticOther;                              // the resting box has no body
        int listener;                                  // 0 none, 1 described, 2 undescribed, 3 on the resting box
        const char* expected;                          // the first line heard, or "" for silence
    };
    const Case cases[] = {
        {"kinematic pair, nobody listening", false, 0, ""},
        {"kinematic against static, nobody listening", true, 0, ""},
        {"kinematic pair, a described listener", false, 1, "Mover enter Rest"},
        {"kinematic pair, an undescribed listener", false, 2, "Mover enter Rest"},
        {"kinematic against static, the static box listens", true, 3, "Rest enter Mover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World local;
        std::vector<std::string> lines;
        SceneObject* rest = local.createObject("Rest");
        rest->addComponent<BoxCollider>();
        if (!c.staticOther) rest->addComponent<Rigidbody>().setKinematic(true);
        SceneObject* mover = local.createObject("Mover");
        mover->transform().setPosition({-3, 0, 0});
        mover->addComponent<BoxCollider>();
        mover->addComponent<Rigidbody>().setKinematic(true);
        if (c.listener == 1) mover->addComponent<ContactLog>().lines = &lines;
        if (c.listener == 2) mover->addComponent<UndescribedListener>().lines = &lines;
        if (c.listener == 3) rest->addComponent<ContactLog>().lines = &lines;
        // The largest count over all the steps, since the boxes are apart again at the end and a
        // count taken there would show nothing.
        int manifolds = 0;
        for (int i = 0; i < 40; ++i) {
            // Forty moves of 0.15 go from -3 to 3. The unit boxes overlap while the distance is
            // below 1, about 13 steps in the middle, so there is an enter, a run of stays and an
            // exit.
            mover->transform().setPosition(mover->transform().position() + Vector3(0.15f, 0, 0));
            local.step(0.02f);
            manifolds = std::max(manifolds, Physics::contactManifoldCount());
        }
        if (!*c.expected) {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(manifolds, 0) << "no contact points are looked for";
            continue;
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.expected);
        EXPECT_GT(manifolds, 0);
        // The undescribed listener records enters alone, so there is no stay or exit line to
        // check.
        if (c.listener == 2) continue;
        // The first word of a line is the object that heard the call, which tells which side was
        // listening.
        const std::string self = lines.front().substr(0, lines.front().find(' '));
        const std::string other = self == "Mover" ? "Rest" : "Mover";
        std::vector<std::string> r = runs(lines);
        // Only one side listens here, so nothing breaks up its stays and the whole pass folds into
        // three runs.
        ASSERT_EQ(r.size(), 3u);
        // rfind at position 0 tests for a prefix, which leaves the number of stays open.
        EXPECT_EQ(r[1].rfind(self + " stay " + other + " x", 0), 0u) << r[1];
        EXPECT_EQ(r[2], self + " exit " + other);
    }
}

// A listener that comes while the boxes overlap hears them from the next step on.
TEST_F(PhysicsTest, AListenerAddedToOverlappingKinematicBodiesHearsThemNextStep) {
    std::vector<std::string> lines;
    SceneObject* a = world.createObject("A");
    a->addComponent<BoxCollider>();
    a->addComponent<Rigidbody>().setKinematic(true);
    SceneObject* b = world.createObject("B");
    // The unit boxes are half a metre apart and so overlap by half a metre from the start.
    b->transform().setPosition({0.5f, 0, 0});
    b->addComponent<BoxCollider>();
    b->addComponent<Rigidbody>().setKinematic(true);
    steps(5);
    EXPECT_EQ(Physics::contactManifoldCount(), 0);
    ContactLog& log = b->addComponent<ContactLog>();
    log.lines = &lines;
    steps(2);
    ASSERT_EQ(lines.size(), 2u);
    // The boxes have overlapped for five steps, yet the first line is an enter: without a listener
    // this pair had no contacts, so for the callbacks it begins now.
    EXPECT_EQ(lines[0], "B enter A");
    EXPECT_EQ(lines[1], "B stay A");

    // A listener somewhere else changes nothing for this pair; once its own goes, it is quiet again.
    world.createObject("Elsewhere")->addComponent<ContactLog>();
    // This step adds a second stay, the third line that the count below relies on.
    steps(1);
    EXPECT_GT(Physics::contactManifoldCount(), 0);
    // Only the listener goes; both boxes stay where they are. The reference to it must not be used
    // from here on.
    destroyNow(&log);
    steps(2);
    EXPECT_EQ(lines.size(), 3u) << "no call after the listener went";
    EXPECT_EQ(Physics::contactManifoldCount(), 0) << "no contact points are looked for";
}

}  // namespace

namespace {

// Overlapping things at rest that nothing pushes and nobody hears are not even a broadphase pair;
// the broadphase would not look at them again while they rest, so whatever makes them matter
// makes the pair at once, and its contacts come at the next step as they would have before.
TEST_F(PhysicsTest, ARestingPairNobodyHearsIsFoundOnceItMatters) {
    struct Case {
        const char* name;
        bool staticA;                                  // A has no body
        bool childCollider;                            // B's collider is on a child of its body's object
        const char* change;                            // "listen A", "listen B" or "dynamic B"
        const char* expected;                          // the first line heard, or "" when nobody listens
    };
    const Case cases[] = {
        {"a listener on a kinematic body", false, false, "listen B", "B enter A"},
        {"a listener on the static collider", true, false, "listen A", "A enter B"},
        {"a listener on the body's object of a child collider", false, true, "listen B", "B enter A"},
        {"a kinematic body turns dynamic", false, false, "dynamic B", ""},
        {"a body against static turns dynamic", true, false, "dynamic B", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World local;
        std::vector<std::string> lines;
        SceneObject* a = local.createObject("A");
        a->addComponent<BoxCollider>();
        if (!c.staticA) a->addComponent<Rigidbody>().setKinematic(true);
        SceneObject* b = local.createObject("B");
        b->transform().setPosition({0.5f, 0, 0});
        // The object that carries B's collider: B itself, or a child, in which case a listener on
        // B hears it only through the body.
        SceneObject* part = b;
        if (c.childCollider) {
            part = local.createObject("Part");
            part->transform().setParent(&b->transform(), false);
        }
        part->addComponent<BoxCollider>();
        Rigidbody& body = b->addComponent<Rigidbody>();
        body.setKinematic(true);
        // Gravity is off so that B still overlaps A after it turns dynamic, and falling plays no
        // part in finding the pair.
        body.setUseGravity(false);
        for (int i = 0; i < 5; ++i) local.step(0.02f);
        // The boxes overlap by half a metre, so zero pairs shows that they are left out on purpose
        // and not for being apart.
        EXPECT_EQ(Physics::broadphasePairCount(), 0);
        EXPECT_EQ(Physics::contactManifoldCount(), 0);

        // As a std::string the text itself is compared; comparing the char pointers would depend
        // on where the literals are stored.
        const std::string change = c.change;
        if (change == "listen A") a->addComponent<ContactLog>().lines = &lines;
        if (change == "listen B") b->addComponent<ContactLog>().lines = &lines;
        if (change == "dynamic B") body.setKinematic(false);
        // Nothing has moved since the change, so the pair has to come from the change itself, and
        // one step must be enough for its contacts.
        local.step(0.02f);
        EXPECT_EQ(Physics::broadphasePairCount(), 1);
        EXPECT_GT(Physics::contactManifoldCount(), 0);
        if (*c.expected) {
            // One listener and one step give exactly one line, and it is an enter even though the
            // boxes overlapped long before.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], c.expected);
        }
    }
}

}  // namespace
