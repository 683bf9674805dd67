// The debug link: an optional loopback TCP stream of each world step for a viewer or a
// test. Physics owns its DebugLink; handlers are owned by whoever adds them.
//
// Protocol (text, one record per line, '\n' ends each line, numbers in %g form):
//   step <dt>                                 one world step of dt seconds completed
//   actor <name> <x> <y> <z> <qx> <qy> <qz> <qw>   one per actor in the world, in the
//                                             order added; <name> is "-" when unnamed,
//                                             blanks in it become '_', at most 64 characters
//   controller <x> <y> <z>                    one per character controller (capsule centre)
// A viewer reads blocks starting at each "step" line. The game never waits for the viewer:
// while the socket has not taken the previous block, new blocks are dropped (whole blocks,
// never parts of lines), and a closed connection ends the stream silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn::physics {

class Physics;
class DebugLink;

// The viewer's usual port on the loopback address.
constexpr uint16_t kDebugLinkPort = 5425;
// A connection attempt gives up after this long, so start-up never stalls.
constexpr int kDebugLinkTimeoutMs = 10;

enum DebugLinkFlag : uint32_t {
    kDebugLinkDebug = 1,
    kDebugLinkProfile = 2,
    kDebugLinkMemory = 4,
};

class DebugLinkHandler {
public:
    virtual ~DebugLinkHandler() = default;
    virtual void onPvdSendClassDescriptions(DebugLink& link) = 0;
    virtual void onPvdConnected(DebugLink& link) = 0;
    virtual void onPvdDisconnected(DebugLink& link) = 0;
};

class DebugLink {
public:
    DebugLink() = default;
    ~DebugLink();
    DebugLink(const DebugLink&) = delete;
    DebugLink& operator=(const DebugLink&) = delete;

    // Non-blocking connect to host:port (IPv4 dotted address), giving up after timeoutMs.
    // Silent on failure. On success the handlers are told, in the order added.
    bool connect(const char* host, uint16_t port, int timeoutMs, uint32_t flags);
    bool isConnected() const { return socketFd >= 0; }
    // Closes the connection and tells the handlers.
    void disconnect();
    // A handler added while connected is told about the connection at once.
    void addHandler(DebugLinkHandler& handler);
    void removeHandler(DebugLinkHandler& handler);

    // Streaming is off until a handler switches it on (the game's PvdCallback does so
    // when the link connects).
    void setTransmitConstraints(bool on) { transmitConstraints = on; }
    void setTransmitContacts(bool on) { transmitContacts = on; }
    void setTransmitSceneQueries(bool on) { transmitSceneQueries = on; }
    bool isStreaming() const;

    // Sends text without waiting; false and a silent disconnect if the peer is gone.
    bool send(const std::string& text);

private:
    bool sendNow(std::string& bytes);

    int socketFd = -1;
    std::string unsent;  // the tail of the last block, not yet taken by the socket
    bool transmitConstraints = false;
    bool transmitContacts = false;
    bool transmitSceneQueries = false;
    std::vector<DebugLinkHandler*> handlers;
};

// Switches streaming on when the link connects and closes the link when it drops.
// Made once at start-up and never deleted, like the link it listens to.
class PvdCallback : public DebugLinkHandler {
public:
    explicit PvdCallback(Physics* physics) : physics(physics) {}
    void onPvdSendClassDescriptions(DebugLink& link) override {}
    void onPvdConnected(DebugLink& link) override;
    void onPvdDisconnected(DebugLink& link) override;

    Physics* physics = nullptr;
};

// Tries the link to the loopback address; silent when nothing listens there.
void connectVisualDebugger(Physics* physics, uint16_t port = kDebugLinkPort);

}  // namespace quarn::physics
