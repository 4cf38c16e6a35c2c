// Decoders of the value, identity, crate-map and composition replies, without
// a socket: what they read, and that none of them reads past a short reply.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "wire/crate_map.h"
#include "wire/values.h"
#include "wire_bytes.h"

namespace {

using mf4410::test::Bytes;

// This pairs a complete reply with a check of whether one decoder accepts a byte span.
struct DecoderCase {
	const char *name;
	Bytes data;
	std::function<bool(std::span<const std::byte>)> decodes;
};

std::vector<DecoderCase> Cases()
{
	return {
	    {"board identity", Bytes().text("R4810").sep().text("12 Ch").sep().u16(0x3A3A).sep().u16(786),
	     [](auto data) { return mf4410::wire::DecodeBoardIdentity(data).has_value(); }},
	    {"crate map",
	     Bytes().u16(3).sep().text("R4").sep().text("d").sep().u16(9).sep().u16(0x0102).sep().u8(0).sep().u8(0),
	     [](auto data) { return mf4410::wire::DecodeCrateMap(data).has_value(); }},
	    {"composition", Bytes().u8(1).sep().u16(0x0102).sep().u32(6).u32(3),
	     [](auto data) { return mf4410::wire::DecodeSystemComposition(data).has_value(); }},
	    {"raw values", Bytes().u32(1).u32(2),
	     [](auto data) { return mf4410::wire::DecodeRawValues(data, 2).has_value(); }},
	    {"channel names", Bytes().text("CH0").u8(0).text("").u8(0).text("x"),
	     [](auto data) { return mf4410::wire::DecodeChannelNames(data, 3).has_value(); }},
	};
}

TEST(ValueDecoders, RefuseEveryShorterReply)
{
	for (const DecoderCase &c : Cases()) {
		SCOPED_TRACE(c.name);
		const std::span<const std::byte> whole = c.data;
		// The complete reply must decode before its prefixes are tried.
		EXPECT_TRUE(c.decodes(whole));
		for (std::size_t length = 0; length < whole.size(); ++length) {
			SCOPED_TRACE(length);
			// Every strictly shorter prefix, including the empty one, must be refused.
			EXPECT_FALSE(c.decodes(whole.first(length)));
		}
	}
}

TEST(ValueDecoders, CrateMapTellsEmptySlotsFromBoards)
{
	// A single 0 byte marks an empty slot, so slots 0 and 2 are empty and slot 1 holds a board.
	const Bytes data =
	    Bytes().u16(3).sep().u8(0).sep().text("R4").sep().text("d").sep().u16(9).sep().u16(786).sep().u8(0);
	const auto slots = mf4410::wire::DecodeCrateMap(data);
	ASSERT_TRUE(slots);
	ASSERT_EQ(slots->size(), 3u);
	EXPECT_EQ((*slots)[0].model, "");
	EXPECT_EQ((*slots)[0].serial, 0);
	EXPECT_EQ((*slots)[1].model, "R4");
	EXPECT_EQ((*slots)[1].description, "d");
	EXPECT_EQ((*slots)[1].serial, 9);
	// 786 is 0x0312, which splits into firmware major 3 and minor 18.
	EXPECT_EQ((*slots)[1].firmware_major(), 3);
	EXPECT_EQ((*slots)[1].firmware_minor(), 18);
	EXPECT_EQ((*slots)[2].model, "");
}

TEST(ValueDecoders, CompositionCountsBoardsByTheLowBytesOfTheCrateWords)
{
	// 259 and 0x0200 announce 3 + 0 boards.
	const Bytes data = Bytes().u8(2).sep().u16(259).u16(0x0200).sep().u32(1).u32(2).u32(0x00050003);
	const auto composition = mf4410::wire::DecodeSystemComposition(data);
	ASSERT_TRUE(composition);
	EXPECT_EQ(composition->crate_words, (std::vector<std::uint16_t>{259, 0x0200}));
	EXPECT_EQ(composition->board_words, (std::vector<std::uint32_t>{1, 2, 0x00050003}));

	// The one crate word, 0x0100, has low byte 0, so no board words follow.
	const auto none = mf4410::wire::DecodeSystemComposition(Bytes().u8(1).sep().u16(0x0100));
	ASSERT_TRUE(none);
	EXPECT_TRUE(none->board_words.empty());
}

} // namespace
