// The debug link on loopback: silent without a listener, one text block per step with one.
#include "physics_world_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace quarn::physics::test {
namespace {

// A loopback listener on a free port, standing in for a viewer.
class Listener {
public:
    // The address is value-initialised, so its port is zero and bind lets the system pick a free
    // loopback port; getsockname then reads back the port that was chosen.
    Listener() {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listenFd, 1);
        // getsockname needs the buffer size on entry and writes the real size back.
        socklen_t length = sizeof(address);
        ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        // The port is stored in host byte order, which is the form connectVisualDebugger and
        // initPhysics are given in the tests.
        port = ntohs(address.sin_port);
    }
    // The peer is closed first; the listening socket is closed only if stopListening has not
    // already done so and set it to -1.
    ~Listener() {
        closePeer();
        if (listenFd >= 0) {
            ::close(listenFd);
        }
    }

    // Waits at most one second for a queued connection, so a link that never connects fails the
    // test instead of hanging it.
    bool accept() {
        pollfd waiting{listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) != 1) {
            return false;
        }
        peerFd = ::accept(listenFd, nullptr, nullptr);
        return peerFd >= 0;
    }

    // Everything that arrives until the sender pauses for a moment.
    std::string read() {
        std::string text;
        char buffer[4096] = {};
        pollfd waiting{peerFd, POLLIN, 0};
        // Each wait is capped at 200 ms, and a gap that long ends the read. A recv result of zero
        // (peer closed) or below zero also stops it.
        while (::poll(&waiting, 1, 200) == 1) {
            const ssize_t got = ::recv(peerFd, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(got));
        }
        return text;
    }

    void closePeer() {
        if (peerFd >= 0) {
            ::close(peerFd);
            // Setting -1 keeps the destructor from closing the descriptor a second time.
            peerFd = -1;
        }
    }

    // Once this runs, connections to the port are refused, which gives the first test a port that
    // nobody listens on.
    void stopListening() {
        ::close(listenFd);
        listenFd = -1;
    }

    uint16_t port = 0;

private:
    int listenFd = -1;
    int peerFd = -1;
};

TEST(DebugLinkTest, NobodyListeningIsSilentAndQuick) {
    Listener listener;
    const uint16_t port = listener.port;
    listener.stopListening();

    Foundation* foundation = createFoundation();
    Physics* physics = createPhysics(*foundation);
    // Both streams are captured before the connect attempt, so any message it prints makes the
    // empty-string checks fail.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    connectVisualDebugger(physics, port);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(physics->getPvdConnectionManager()->isConnected());
    // Reported, not asserted: the machine may be busy.
    RecordProperty("connect_ms", std::to_string(took.count()));
    physics->release();
    foundation->release();
}

TEST(DebugLinkTest, ListenerReceivesOneBlockPerStepUntilItLeaves) {
    Listener listener;
    testing::internal::CaptureStdout();
    // initPhysics connects to the listener here. Its stdout banner is captured and then dropped,
    // and the queued connection is accepted afterwards.
    Engine engine = initPhysics(CookingParams(), listener.port);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listener.accept());
    DebugLink* link = engine.physics->getPvdConnectionManager();
    ASSERT_TRUE(link->isConnected());
    // The game's handler switched streaming on when it was added to the connected link.
    EXPECT_TRUE(link->isStreaming());

    {
        // The world holds a named static sphere at (1, 2, 3), an unnamed dynamic box and a
        // controller at (0, 5, 0), so the text shows all three kinds of line.
        CpuDispatcher* dispatcher = defaultCpuDispatcherCreate(1);
        WorldDesc desc(engine.physics->getTolerancesScale());
        desc.gravity = Vec3(0.0f, -9.81f, 0.0f);
        desc.cpuDispatcher = dispatcher;
        World* world = engine.physics->createWorld(desc);
        Material* material = engine.physics->createMaterial(0.5f, 0.5f, 0.5f);
        RigidStatic* rock = createStatic(*engine.physics, Transform(Vec3(1.0f, 2.0f, 3.0f)), Geometry::sphere(0.7f), *material);
        rock->setName("Rock");
        world->addActor(*rock);
        world->addActor(*createDynamic(*engine.physics, Transform(Vec3(0.0f, 10.0f, 0.0f)), Geometry::box(Vec3(0.4f)), *material, 1.0f));
        ControllerManager* manager = createControllerManager(*world, false);
        manager->createController(playerDesc(ExtendedVec3(0.0, 5.0, 0.0), material));

        for (int i = 0; i < 3; ++i) {
            world->simulate(0.5f);
            world->fetchResults(true);
        }
        const std::string text = listener.read();
        // rfind with start 0 matches only at the very beginning. The first block must open with
        // the step length, then the rock's position followed by 0 0 0 1, then the unnamed actor
        // written as "-".
        EXPECT_EQ(text.rfind("step 0.5\nactor Rock 1 2 3 0 0 0 1\nactor - 0 ", 0), 0u) << text;
        size_t steps = 0;
        // Each search starts one past the previous hit, so every "step " is counted once.
        for (size_t at = text.find("step "); at != std::string::npos; at = text.find("step ", at + 1)) {
            ++steps;
        }
        EXPECT_EQ(steps, 3u);
        EXPECT_NE(text.find("\ncontroller 0 5 0\n"), std::string::npos) << text;
        // A trailing newline shows the last block arrived whole.
        EXPECT_EQ(text.back(), '\n');

        // The viewer goes away: the next steps end the stream without a signal or a message.
        listener.closePeer();
        testing::internal::CaptureStderr();
        // At most five steps, stopping early once the link sees the closed peer; the short sleep
        // lets the close reach the sending side.
        for (int i = 0; i < 5 && link->isConnected(); ++i) {
            world->simulate(0.5f);
            world->fetchResults(true);
            ::usleep(20000);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(link->isConnected());
        dispatcher->release();
    }
    // Released in the same order as in the engine test: physics, then cooking, then foundation.
    engine.physics->release();
    engine.cooking->release();
    engine.foundation->release();
}

}  // namespace
}  // namespace quarn::physics::test
