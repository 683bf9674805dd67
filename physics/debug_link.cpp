#include "physics/debug_link.h"

#include "physics/engine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarn::physics {

namespace {

constexpr const char* kLoopbackHost = "127.0.0.1";

}  // namespace

DebugLink::~DebugLink() {
    // Handlers may already be gone at shutdown: close without telling them.
    if (socketFd >= 0) {
        ::close(socketFd);
        socketFd = -1;
    }
}

bool DebugLink::connect(const char* host, uint16_t port, int timeoutMs, uint32_t flags) {
    if (isConnected() || host == nullptr) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Connect without blocking, then wait at most timeoutMs for the handshake; on loopback
    // a refusal arrives at once.
    int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (result != 0 && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        result = -1;
        if (::poll(&waiting, 1, timeoutMs) == 1) {
            int error = 0;
            socklen_t length = sizeof(error);
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                result = 0;
            }
        }
    }
    if (result != 0) {
        ::close(fd);
        return false;
    }
    // Small step blocks should leave at once rather than wait to be coalesced.
    const int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    socketFd = fd;
    const std::vector<DebugLinkHandler*> told = handlers;
    for (DebugLinkHandler* handler : told) {
        handler->onPvdSendClassDescriptions(*this);
        handler->onPvdConnected(*this);
    }
    return true;
}

void DebugLink::disconnect() {
    if (socketFd < 0) {
        return;
    }
    ::close(socketFd);
    socketFd = -1;
    unsent.clear();
    transmitConstraints = false;
    transmitContacts = false;
    transmitSceneQueries = false;
    const std::vector<DebugLinkHandler*> told = handlers;
    for (DebugLinkHandler* handler : told) {
        handler->onPvdDisconnected(*this);
    }
}

void DebugLink::addHandler(DebugLinkHandler& handler) {
    handlers.push_back(&handler);
    if (isConnected()) {
        handler.onPvdSendClassDescriptions(*this);
        handler.onPvdConnected(*this);
    }
}

void DebugLink::removeHandler(DebugLinkHandler& handler) {
    handlers.erase(std::remove(handlers.begin(), handlers.end(), &handler), handlers.end());
}

bool DebugLink::isStreaming() const {
    return isConnected() && (transmitConstraints || transmitContacts || transmitSceneQueries);
}

bool DebugLink::send(const std::string& text) {
    if (socketFd < 0) {
        return false;
    }
    // The rest of a block the socket took only in part goes first, so that the viewer never
    // sees a cut line; while some of it is still waiting, new blocks are dropped.
    if (!unsent.empty() && !sendNow(unsent)) {
        return false;
    }
    if (!unsent.empty()) {
        return true;
    }
    unsent = text;
    return sendNow(unsent);
}

bool DebugLink::sendNow(std::string& bytes) {
    // MSG_NOSIGNAL: a viewer that went away must not kill the game with SIGPIPE.
    const ssize_t sent = ::send(socketFd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) {
        bytes.erase(0, static_cast<size_t>(sent));
        return true;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return true;
    }
    disconnect();
    return false;
}

void PvdCallback::onPvdConnected(DebugLink& link) {
    DebugLink* debugger = physics != nullptr ? physics->getVisualDebugger() : &link;
    debugger->setTransmitConstraints(true);
    debugger->setTransmitContacts(true);
    debugger->setTransmitSceneQueries(true);
}

void PvdCallback::onPvdDisconnected(DebugLink& link) { link.disconnect(); }

void connectVisualDebugger(Physics* physics, uint16_t port) {
    DebugLink* link = physics != nullptr ? physics->getPvdConnectionManager() : nullptr;
    if (link == nullptr) {
        return;
    }
    char host[256] = {};
    std::strncpy(host, kLoopbackHost, sizeof(host) - 1);
    link->connect(host, port, kDebugLinkTimeoutMs, kDebugLinkDebug | kDebugLinkProfile | kDebugLinkMemory);
}

}  // namespace quarn::physics
