// The crate that every benchmark talks to: the built-in emulated crate on the
// first free address of the benchmarks' loopback range, a plain socket logged
// in to it, and the exact request bytes that a library call sends.
#ifndef VOLTARYX_BENCH_CRATE_FIXTURE_H
#define VOLTARYX_BENCH_CRATE_FIXTURE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "cratesim/emulator.hpp"
#include "raw_link.h"

namespace bench {

inline constexpr const char *kLoopbackRange = "127.0.7.0/24";
inline const cratesim::Credentials kCredentials{"bench", "round-trip"};

class CrateFixture
{
public:
	// On `loopback_range` for a benchmark that runs beside the others.
	explicit CrateFixture(const char *loopback_range = kLoopbackRange) : crate_(cratesim::builtin_crate(), kCredentials)
	{
		crate_.start_in_range(loopback_range);
		address_ = crate_.address();
	}

	cratesim::Emulator &crate() { return crate_; }
	const std::string &address() const { return address_; }

	// The last request of `command` that the crate received, with its session
	// key replaced by `key`: the same bytes, sent on another link.
	raw::Bytes last_request_with_key(const std::string &command, const raw::Bytes &key) const
	{
		const std::string head = command + ":";
		const auto requests = crate_.requests();
		for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
			if (it->size() >= head.size() && std::string(it->begin(), it->begin() + head.size()) == head)
				return WithKey(*it, key);
		}
		throw std::runtime_error("the crate received no " + command);
	}

	// Every request the crate received, in order, each with its key replaced by `key`.
	std::vector<raw::Bytes> requests_with_key(const raw::Bytes &key) const
	{
		std::vector<raw::Bytes> requests = crate_.requests();
		for (raw::Bytes &request : requests)
			request = WithKey(request, key);
		return requests;
	}

	// `request` (any command but LOGIN) with its session key, the 4 bytes
	// behind the command name and ':', replaced by `key`.
	static raw::Bytes WithKey(raw::Bytes request, const raw::Bytes &key)
	{
		const auto colon = std::find(request.begin(), request.end(), ':');
		if (request.end() - colon <= static_cast<std::ptrdiff_t>(key.size()))
			throw std::runtime_error("a request without a session key");
		std::copy(key.begin(), key.end(), colon + 1);
		return request;
	}

private:
	cratesim::Emulator crate_;
	std::string address_;
};

// A plain socket logged in to the crate, and the key it was given.
struct RawSession {
	explicit RawSession(const std::string &address)
	    : link(address), key(raw::SessionKey(raw::LogIn(link, kCredentials)))
	{}
	raw::Link link;
	raw::Bytes key;
};

// The floor that a program's benchmarks are measured against: raw round
// trips of `world.request` on `world.raw`, one an iteration; the crate's
// record of them is dropped afterwards.
template <class World>
void TimeRawRoundTrips(benchmark::State &state, World &world)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(world.raw->link.exchange(world.request));
	world.crate.crate().clear_requests();
}

// Seconds of CPU time of the whole process (every thread, the emulator's too).
inline double ProcessCpuSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of CPU time of the calling thread.
inline double ThreadCpuSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
	timespec t{};
	clock_gettime(CLOCK_MONOTONIC, &t);
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace bench

#endif // VOLTARYX_BENCH_CRATE_FIXTURE_H
