// What this process holds, for tests that show that a repeated cycle gives
// back what it took: the client ends of its TCP links, and the heap in use.
#ifndef TESTS_SUPPORT_PROCESS_RESOURCES_H
#define TESTS_SUPPORT_PROCESS_RESOURCES_H

#include <gtest/gtest.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <thread>

namespace test_support {

// The open IPv4 stream sockets of the process that are not bound to port
// 2527: the client ends of crate links.  An emulated crate in the same process
// listens and serves on port 2527, so its own sockets, which it closes in its
// own time, never count.
inline int OpenClientSockets()
{
	int count = 0;
	std::error_code error;
	for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
		const int fd = std::atoi(entry.path().filename().c_str());
		int type = 0;
		socklen_t type_length = sizeof type;
		sockaddr_in local{};
		socklen_t local_length = sizeof local;
		if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_length) == 0 && type == SOCK_STREAM &&
		    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &local_length) == 0 &&
		    local.sin_family == AF_INET && ntohs(local.sin_port) != 2527)
			++count;
	}
	return count;
}

// Bytes that malloc has handed out and not taken back, over all its arenas
// and mapped blocks.  Under AddressSanitizer, whose allocator takes malloc's
// place, this does not move; its leak check covers that build.
inline std::size_t HeapInUse()
{
	const struct mallinfo2 info = ::mallinfo2();
	return info.uordblks + info.hblkhd;
}

// The threads the process runs.
inline int RunningThreads()
{
	std::error_code error;
	const std::filesystem::directory_iterator tasks("/proc/self/task", error);
	return error ? -1 : static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// Waits until the process runs at most `threads` threads, polling for at most
// two seconds; false when it still runs more.  An emulated crate serves each
// connection on a thread of its own, which ends a moment after its client has
// gone, and the memory that the thread's malloc cache holds counts as in use
// until then: wait for it before reading HeapInUse().
inline bool SettleThreads(int threads)
{
	using Clock = std::chrono::steady_clock;
	const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
	while (RunningThreads() > threads) {
		if (Clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

// What repeated cycles kept: client sockets and heap bytes more than before.
struct Growth {
	int sockets = 0;
	std::int64_t heap_bytes = 0;
	bool settled = true; // the threads came down to their count between cycles before each reading
};

// Runs `cycle` once for the allocations made only once, then `cycles` times
// more (fewer after a failed expectation), and reports what those kept.
// `threads` is the number of threads that the process runs between cycles.
template <class Cycle>
Growth GrowthOver(int cycles, int threads, Cycle &&cycle)
{
	Growth growth;
	const int sockets = OpenClientSockets();
	cycle();
	growth.settled = SettleThreads(threads);
	const auto heap = static_cast<std::int64_t>(HeapInUse());
	for (int i = 0; i < cycles && !::testing::Test::HasFailure(); ++i)
		cycle();
	growth.settled = SettleThreads(threads) && growth.settled;
	growth.sockets = OpenClientSockets() - sockets;
	growth.heap_bytes = static_cast<std::int64_t>(HeapInUse()) - heap;
	return growth;
}

} // namespace test_support

#endif // TESTS_SUPPORT_PROCESS_RESOURCES_H
