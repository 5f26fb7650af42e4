/*
 * Sets up a loopback listener in the constructor and uses up its queue with a connection of its
 * own. Each failure returns early with port_ still 0, and the destructor closes whichever
 * descriptors were opened.
 */
#include "peers/unanswered_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

UnansweredListener::UnansweredListener() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Binding to port 0 lets the system choose. getsockname writes the chosen port back into
    // address, which the connect below needs.
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listenFd_, 0) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    // The one connection a backlog of none still takes; once it is established the queue is full.
    fillerFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fillerFd_ < 0 ||
        ::connect(fillerFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return;
    port_ = ntohs(address.sin_port);
}

UnansweredListener::~UnansweredListener() {
    if (fillerFd_ >= 0) ::close(fillerFd_);
    if (listenFd_ >= 0) ::close(listenFd_);
}

} // namespace peers
