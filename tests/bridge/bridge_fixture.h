#ifndef TESTS_BRIDGE_BRIDGE_FIXTURE_H
#define TESTS_BRIDGE_BRIDGE_FIXTURE_H

#include "tolmbridge.h"

#include "cratesim/emulator.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bridge_test {

// Test crates of this suite live in 127.0.4.0/24; each test takes the first free address.
inline constexpr std::string_view kLoopbackRange = "127.0.4.0/24";
inline constexpr const char *kUser = "operator";
inline constexpr const char *kPassword = "hv-test-password";

// An emulated crate and the systems that a test registered on it, logged out again at the end.
class BridgeTest : public ::testing::Test
{
protected:
	BridgeTest() : crate_(cratesim::builtin_crate(), {kUser, kPassword})
	{
		crate_.start_in_range(kLoopbackRange);
		address_ = crate_.address();
	}

	~BridgeTest() override
	{
		for (const auto &name : registered_)
			TOLMHVDeinitSystem(name.c_str());
	}

	TolmHvResult init(const std::string &name, int32_t linkType = 0, const char *password = kPassword)
	{
		const TolmHvResult result = TOLMHVInitSystem(name.c_str(), linkType, address_.c_str(), kUser, password);
		if (result == TOLMHV_OK)
			registered_.push_back(name);
		return result;
	}

	// Requests of command `command` that the crate has received so far.
	std::size_t requests_of(std::string_view command) const
	{
		std::size_t count = 0;
		for (const auto &request : crate_.requests()) {
			const std::string_view text(reinterpret_cast<const char *>(request.data()), request.size());
			if (text.substr(0, command.size()) == command &&
			    (text.size() == command.size() || text[command.size()] == ':'))
				++count;
		}
		return count;
	}

	cratesim::Emulator crate_;
	std::string address_;
	std::vector<std::string> registered_;
};

} // namespace bridge_test

#endif // TESTS_BRIDGE_BRIDGE_FIXTURE_H
