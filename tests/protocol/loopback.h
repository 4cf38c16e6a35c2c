// Loopback helpers of the protocol tests, on 127.0.2.0/24 only.  The crate
// emulator takes the first free address from 127.0.2.1 upwards; the fixed
// addresses here sit at the top of the range, away from it.
#ifndef MF4410_TESTS_PROTOCOL_LOOPBACK_H
#define MF4410_TESTS_PROTOCOL_LOOPBACK_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace mf4410::test {

// Nothing listens here: connections are refused.
inline constexpr const char *kRefusingAddress = "127.0.2.251";
// FullBacklogListener binds here.
inline constexpr const char *kBacklogAddress = "127.0.2.250";

// A listener on port 2527 that never accepts and whose backlog is full, so a
// further connect is never answered: how a crate that does not take the
// connection looks.
class FullBacklogListener {
 public:
  explicit FullBacklogListener(const char *address) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(2527);
    inet_pton(AF_INET, address, &at.sin_addr);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener_, 0) != 0) return;
    // Fill the queue until a connect stays pending; bounded in count and time.
    for (int i = 0; i < 8; ++i) {
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      clients_.push_back(client);
      ::connect(client, reinterpret_cast<sockaddr *>(&at), sizeof at);
      pollfd entry{client, POLLOUT, 0};
      if (::poll(&entry, 1, 200) == 0) {
        full_ = true;
        return;
      }
    }
  }
  ~FullBacklogListener() {
    for (int client : clients_) ::close(client);
    if (listener_ >= 0) ::close(listener_);
  }
  FullBacklogListener(const FullBacklogListener &) = delete;
  FullBacklogListener &operator=(const FullBacklogListener &) = delete;

  bool full() const { return full_; }

 private:
  int listener_ = -1;
  std::vector<int> clients_;
  bool full_ = false;
};

}  // namespace mf4410::test

#endif  // MF4410_TESTS_PROTOCOL_LOOPBACK_H
