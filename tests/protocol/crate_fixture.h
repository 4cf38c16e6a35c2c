// An emulated crate on the first free address of 127.0.2.0/24, per test.
#ifndef MF4410_TESTS_PROTOCOL_CRATE_FIXTURE_H
#define MF4410_TESTS_PROTOCOL_CRATE_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "cratesim/emulator.hpp"
#include "cratesim/model.hpp"

namespace mf4410::test {

inline constexpr const char *kUser = "operator";
inline constexpr const char *kPassword = "hv-secret";

// Faults, built field by field (designated initialisers would leave the
// other members to a warning).
inline cratesim::Fault FaultOn(std::string command, cratesim::FaultAction action,
                               std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
	cratesim::Fault fault;
	fault.command = std::move(command);
	fault.action = action;
	fault.delay = delay;
	return fault;
}

inline cratesim::Fault ReplyWith(std::string command, std::int16_t status, std::string message,
                                 std::optional<cratesim::Bytes> data = std::nullopt)
{
	cratesim::Fault fault = FaultOn(std::move(command), cratesim::FaultAction::reply_with);
	fault.status = status;
	fault.message = std::move(message);
	fault.data = std::move(data);
	return fault;
}

inline cratesim::Fault SendBytes(std::string command, cratesim::Bytes bytes)
{
	cratesim::Fault fault = FaultOn(std::move(command), cratesim::FaultAction::send_bytes);
	fault.bytes = std::move(bytes);
	return fault;
}

class CrateTest : public testing::Test
{
protected:
	explicit CrateTest(cratesim::Crate crate = cratesim::builtin_crate()) : crate_(std::move(crate), {kUser, kPassword})
	{}

	void SetUp() override
	{
		crate_.start_in_range("127.0.2.0/24");
		address_ = crate_.address();
	}

	const char *address() const { return address_.c_str(); }

	// The recorded request payloads as text (binary bytes kept as they are).
	std::vector<std::string> requests() const
	{
		std::vector<std::string> texts;
		for (const cratesim::Bytes &payload : crate_.requests())
			texts.emplace_back(payload.begin(), payload.end());
		return texts;
	}

	cratesim::Emulator crate_;
	std::string address_;
};

} // namespace mf4410::test

#endif // MF4410_TESTS_PROTOCOL_CRATE_FIXTURE_H
