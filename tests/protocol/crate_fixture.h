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
