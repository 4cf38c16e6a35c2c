// A small emulated crate for the parameter, channel and board value tests, on
// the first free address of 127.0.3.0/24, logged in once per test.
//
// Slots 0 and 2 hold boards, 1 and 3 are empty.  Slot 0 has 6 channels that
// carry kChannelParams; slot 2 has 2 such channels and a third one with no
// parameters.  Both boards carry kBoardParams.
#ifndef MF4410_TESTS_PROTOCOL_VALUES_CRATE_H
#define MF4410_TESTS_PROTOCOL_VALUES_CRATE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crate_fixture.h"
#include "cratesim/emulator.hpp"
#include "cratesim/model.hpp"
#include "mf4410lib.h"

namespace mf4410::test {

inline cratesim::ParamDesc Numeric(std::string name, bool writable, std::uint16_t divide, std::uint16_t scale,
                                   std::int32_t minimum, std::int32_t maximum)
{
	cratesim::ParamDesc desc;
	desc.name = std::move(name);
	desc.writable = writable;
	desc.divide = divide;
	desc.scale = scale;
	desc.minimum = minimum;
	desc.maximum = maximum;
	desc.unit = cratesim::Unit::volt;
	desc.exponent = 3;
	return desc;
}

inline cratesim::ParamDesc Word(std::string name, cratesim::ParamType type)
{
	cratesim::ParamDesc desc;
	desc.name = std::move(name);
	desc.type = type;
	desc.maximum = 0xFFFF;
	return desc;
}

inline cratesim::ParamDesc Switch(std::string name, std::string on, std::string off)
{
	cratesim::ParamDesc desc;
	desc.name = std::move(name);
	desc.type = cratesim::ParamType::on_off;
	desc.writable = true;
	desc.maximum = 1;
	desc.on_text = std::move(on);
	desc.off_text = std::move(off);
	return desc;
}

// "V0Set" reads raw / 10, "VMon" raw * 2.
inline cratesim::ParamList ChannelParams()
{
	cratesim::ParamList list;
	list.params = {
	    {Numeric("V0Set", true, 1, 10, 0, 100000), 0},
	    {Numeric("VMon", false, 0, 2, -1000, 1000), 0},
	    {Switch("Pw", "On", "Off"), 0},
	    {Switch("PDwn", "RampDown", "Kill"), 0}, // an on-state text of all 8 bytes
	    {Word("Status", cratesim::ParamType::channel_status), 0},
	    {Word("BdFlag", cratesim::ParamType::board_status), 0}, // a board word in a channel: not passed on
	};
	return list;
}

// "Temp" reads raw / 100 with a raw minimum of 150.
inline cratesim::ParamList BoardParams()
{
	cratesim::ParamList list;
	list.params = {
	    {Numeric("Temp", false, 1, 100, 150, 10000), 0},
	    {Numeric("HVMax", true, 0, 1, 0, 3000), 0},
	    {Word("BdStatus", cratesim::ParamType::board_status), 0},
	};
	return list;
}

inline cratesim::Board ValuesBoard(std::string model, std::size_t channels, std::uint16_t serial,
                                   std::uint16_t firmware)
{
	cratesim::Board board;
	board.model = std::move(model);
	board.description = board.model + " test board";
	board.serial = serial;
	board.firmware = firmware;
	board.params = BoardParams();
	for (std::size_t i = 0; i < channels; ++i) {
		board.channels.push_back({"CH" + std::to_string(i), ChannelParams()});
	}
	return board;
}

inline cratesim::Crate ValuesCrate()
{
	cratesim::Crate crate;
	crate.slots.resize(4);
	crate.slots[0] = ValuesBoard("R4810", 6, 101, 0x0105);
	cratesim::Board second = ValuesBoard("R4620", 2, 102, 786);
	second.channels.push_back({"bare", {}});
	crate.slots[2] = std::move(second);
	return crate;
}

class ValuesCrateTest : public testing::Test
{
protected:
	explicit ValuesCrateTest(cratesim::Crate crate = ValuesCrate()) : crate_(std::move(crate), {"hvuser", "hvpass"}) {}

	void SetUp() override
	{
		crate_.start_in_range("127.0.3.0/24");
		address_ = crate_.address();
		handle_ = Mf4410Login("TCP/IP", address_.c_str(), "hvuser", "hvpass");
		ASSERT_GE(handle_, 0) << Mf4410LogInOutErr();
		crate_.clear_requests();
	}

	void TearDown() override
	{
		if (handle_ >= 0)
			Mf4410Logout(handle_);
	}

	// The command names of the requests since login, in order.
	std::vector<std::string> commands() const
	{
		std::vector<std::string> names;
		for (const cratesim::Bytes &payload : crate_.requests()) {
			std::string name;
			for (const std::uint8_t byte : payload) {
				if (byte == ':')
					break;
				name.push_back(static_cast<char>(byte));
			}
			names.push_back(name);
		}
		return names;
	}

	// The argument bytes of each request of `command` (behind name, key and ":").
	std::vector<cratesim::Bytes> arguments_of(std::string_view command) const
	{
		std::vector<cratesim::Bytes> found;
		const std::size_t header = command.size() + 6;
		for (const cratesim::Bytes &payload : crate_.requests()) {
			if (payload.size() >= header &&
			    std::string_view(reinterpret_cast<const char *>(payload.data()), command.size()) == command &&
			    payload[command.size()] == ':')
				found.emplace_back(payload.begin() + static_cast<std::ptrdiff_t>(header), payload.end());
		}
		return found;
	}

	cratesim::Emulator crate_;
	std::string address_;
	Mf4410Handle handle_ = -1;
};

} // namespace mf4410::test

#endif // MF4410_TESTS_PROTOCOL_VALUES_CRATE_H
