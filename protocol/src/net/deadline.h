// A point in time on the monotonic clock that several waits share.
#ifndef MF4410_PROTOCOL_SRC_NET_DEADLINE_H
#define MF4410_PROTOCOL_SRC_NET_DEADLINE_H

#include <chrono>

namespace mf4410::net {

class Deadline
{
public:
	using Clock = std::chrono::steady_clock;

	static Deadline after(std::chrono::milliseconds timeout) noexcept { return Deadline(Clock::now() + timeout); }

	// Time left, rounded up to whole milliseconds, 0 once passed; what poll gets.
	int poll_timeout_ms() const noexcept { return static_cast<int>(left_ms().count()); }
	// Time left, rounded up to whole milliseconds, 0 once passed.
	std::chrono::milliseconds left_ms() const noexcept
	{
		const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - Clock::now());
		return left.count() > 0 ? left : std::chrono::milliseconds(0);
	}
	bool expired() const noexcept { return Clock::now() >= at_; }

private:
	explicit Deadline(Clock::time_point at) noexcept : at_(at) {}
	Clock::time_point at_;
};

} // namespace mf4410::net

#endif // MF4410_PROTOCOL_SRC_NET_DEADLINE_H
