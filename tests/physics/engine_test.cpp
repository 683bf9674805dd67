// Engine start-up and shutdown, geometry validity and triangle-mesh cooking.
#include "physics_world_fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace quarn::physics::test {
namespace {

// A loopback port nobody listens on: bound once to learn a free number, then closed.
uint16_t unusedPort() {
    // This uses the same bind-to-port-zero lookup as the listener, but the socket is closed at
    // once, so connecting to the returned port should be refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(EngineTest, StartsQuietlyAndReleasesInOrder) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With no listener on the port, start-up must print only its banner and leave the debug link
    // unconnected.
    const Engine engine = initPhysics(CookingParams(), unusedPort());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Initializing Nvidia PhysX...\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(engine.foundation, nullptr);
    ASSERT_NE(engine.physics, nullptr);
    ASSERT_NE(engine.cooking, nullptr);
    EXPECT_FALSE(engine.physics->getPvdConnectionManager()->isConnected());

    // Clearing the log here means only the three releases below are recorded, in the order that
    // the expected vector fixes.
    clearReleaseLog();
    engine.physics->release();
    engine.cooking->release();
    engine.foundation->release();
    EXPECT_EQ(releaseLog(), (std::vector<std::string>{"physics", "cooking", "foundation"}));
}

TEST(EngineTest, CookingFailureIsReportedAndStartUpGoesOn) {
    CookingParams broken;
    // A negative weld tolerance makes cooking creation fail. initPhysics reports the failure on
    // stderr, returns a null cooking and still creates physics, so cooking is not released.
    broken.meshWeldTolerance = -1.0f;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Engine engine = initPhysics(broken, unusedPort());
    // This call only ends the stdout capture; the banner it returns is not checked.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: PxCreateCooking failed!\n");
    EXPECT_EQ(engine.cooking, nullptr);
    ASSERT_NE(engine.physics, nullptr);
    engine.physics->release();
    engine.foundation->release();
}

TEST(EngineTest, FoundationOutlivesWhatIsMadeFromIt) {
    Foundation* foundation = createFoundation();
    Physics* physics = createPhysics(*foundation);
    clearReleaseLog();
    testing::internal::CaptureStderr();
    // Releasing the foundation while physics still lives prints a warning and frees nothing. The
    // live count of 1 is the physics object, and the second release succeeds once physics is gone.
    foundation->release();
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(releaseLog().empty());
    EXPECT_EQ(foundation->getLiveObjectCount(), 1);
    physics->release();
    foundation->release();
    EXPECT_EQ(releaseLog(), (std::vector<std::string>{"physics", "foundation"}));
}

TEST(GeometryTest, Validity) {
    LevelWorld level;
    TriangleMesh* mesh = nullptr;
    {
        const GridMesh grid(2, [](float, float) { return 0.0f; });
        std::vector<uint8_t> cooked;
        ASSERT_TRUE(level.cooking->cookTriangleMesh(grid.desc(), cooked));
        mesh = level.physics->createTriangleMesh(cooked);
        ASSERT_NE(mesh, nullptr);
    }
    struct GeometryCase {
        Geometry geometry;
        bool valid;
    };
    // Invalid cases cover a zero radius, a negative half extent, a zero mesh scale, a null mesh
    // and a default-constructed geometry.
    const GeometryCase cases[] = {
        {Geometry::plane(), true},
        {Geometry::sphere(0.7f), true},
        {Geometry::sphere(0.0f), false},
        {Geometry::box(Vec3(7.0f, 7.0f, 0.01f)), true},
        {Geometry::box(Vec3(1.0f, -1.0f, 1.0f)), false},
        {Geometry::triangleMesh(mesh, 125.0f), true},
        {Geometry::triangleMesh(mesh, 0.0f), false},
        {Geometry::triangleMesh(nullptr, 125.0f), false},
        {Geometry(), false},
    };
    for (const GeometryCase& c : cases) {
        EXPECT_EQ(c.geometry.isValid(), c.valid) << static_cast<int>(c.geometry.type);
    }
    testing::internal::CaptureStderr();
    // An invalid geometry must give no shape. Stderr is captured so that any report about it stays
    // out of the test log.
    EXPECT_EQ(level.physics->createShape(Geometry::sphere(-1.0f), *level.material), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(CookingTest, RejectsBadInput) {
    LevelWorld level;
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t triangle[] = {0, 1, 2};
    // Index 3 names a fourth point, but only three are given.
    const uint32_t outOfRange[] = {0, 1, 3};
    // The fields are points, point count, point stride in bytes (12 is three floats), triangles,
    // triangle count and triangle stride. The bad cases below change one field each.
    const TriangleMeshDesc good{points, 3, 12, triangle, 1, 12};
    struct CookCase {
        const char* what;
        TriangleMeshDesc desc;
        bool cooks;
    };
    const CookCase cases[] = {
        {"good", good, true},
        {"no points", {nullptr, 3, 12, triangle, 1, 12}, false},
        {"no triangles", {points, 3, 12, nullptr, 1, 12}, false},
        {"zero points", {points, 0, 12, triangle, 1, 12}, false},
        {"zero triangles", {points, 3, 12, triangle, 0, 12}, false},
        {"index out of range", {points, 3, 12, outOfRange, 1, 12}, false},
        {"short stride", {points, 3, 8, triangle, 1, 12}, false},
    };
    for (const CookCase& c : cases) {
        std::vector<uint8_t> cooked;
        EXPECT_EQ(level.cooking->cookTriangleMesh(c.desc, cooked), c.cooks) << c.what;
        // A failed cook must leave the output empty, and a successful one must fill it.
        EXPECT_EQ(cooked.empty(), !c.cooks) << c.what;
    }
    EXPECT_EQ(level.physics->createTriangleMesh({}), nullptr);
    // An empty buffer and 40 bytes that were never cooked must both be refused.
    EXPECT_EQ(level.physics->createTriangleMesh(std::vector<uint8_t>(40, 7)), nullptr);
}

TEST(CookingTest, WeldsVerticesAndDropsDegenerateAndRepeatedTriangles) {
    LevelWorld level;
    // Two triangles of a quad whose shared corners are repeated (as exporters write them),
    // a repeat of the first triangle, and one that welding makes degenerate.
    const float points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0,
                            0, 0, 0, 1, 1, 0.0002f, 0, 1, 0,
                            0.0001f, 0, 0};
    const uint32_t triangles[] = {0, 1, 2, 3, 4, 5, 2, 0, 1, 0, 6, 1};
    std::vector<uint8_t> cooked;
    // Tracing the welds: point 3 equals 0, point 4 lies 0.0002 from 2 and point 6 lies 0.0001 from
    // 0. That leaves points 0, 1, 2 and 5 as four vertices. The triangles become (0,1,2), (0,2,5),
    // (2,0,1), which repeats the first, and (0,0,1), which is degenerate, so two remain.
    ASSERT_TRUE(level.cooking->cookTriangleMesh({points, 7, 12, triangles, 4, 12}, cooked));
    TriangleMesh* mesh = level.physics->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 4u);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
}

}  // namespace
}  // namespace quarn::physics::test
