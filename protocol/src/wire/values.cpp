/*
 * Writes the argument fields of the channel and board value requests, checks the length of their
 * replies, converts between raw crate words and the caller's 4-byte cells, and groups a channel
 * write by the descriptor each channel resolves to. Every request ends in the same count-prefixed
 * list of 16-bit numbers. The reply decoders return views into the reply data, so a RawValues or a
 * name stays valid only while that buffer lives.
 */
#include "wire/values.h"

#include <algorithm>
#include <cstring>

#include "wire/scaling.h"

namespace mf4410::wire {

namespace {

// n ":" and the n numbers.
void WriteU16List(Writer &out, std::span<const std::uint16_t> numbers) noexcept
{
	// No separators stand between the numbers: channels {3, 5} give 00 02 ":" 00 03 00 05, 7
	// bytes.
	out.u16(static_cast<std::uint16_t>(numbers.size())).separator();
	for (const std::uint16_t number : numbers)
		out.u16(number);
}

// slot ":" text ":" n ":" channels: the form of SETCHNAME and GETCHPARAM.
void WriteSlotTextList(Writer &out, std::uint16_t slot, std::string_view text,
                       std::span<const std::uint16_t> channels) noexcept
{
	out.u16(slot).separator().text(text).separator();
	WriteU16List(out, channels);
}

} // namespace

void WriteGetChName(Writer &out, std::uint16_t slot, std::span<const std::uint16_t> channels) noexcept
{
	out.u16(slot).separator();
	WriteU16List(out, channels);
}

void WriteSetChName(Writer &out, std::uint16_t slot, std::string_view name,
                    std::span<const std::uint16_t> channels) noexcept
{
	WriteSlotTextList(out, slot, name, channels);
}

void WriteGetChParam(Writer &out, std::uint16_t slot, std::string_view param,
                     std::span<const std::uint16_t> channels) noexcept
{
	WriteSlotTextList(out, slot, param, channels);
}

void WriteSetChParam(Writer &out, std::uint16_t slot, std::string_view param, std::int32_t raw,
                     std::span<const std::uint16_t> channels) noexcept
{
	// The raw value goes out as its 32-bit pattern, so -1 is sent as FF FF FF FF.
	out.u16(slot).separator().text(param).separator().u32(static_cast<std::uint32_t>(raw)).separator();
	WriteU16List(out, channels);
}

void WriteGetBdParam(Writer &out, std::string_view param, std::span<const std::uint16_t> slots) noexcept
{
	out.text(param).separator();
	WriteU16List(out, slots);
}

std::optional<RawValues> DecodeRawValues(std::span<const std::byte> data, std::size_t n) noexcept
{
	Reader reader(data);
	// RawValues expects its data to hold all n values, so the length is checked first; n = 3 needs
	// 12 bytes.
	if (!reader.expect_at_least(n, RawValues::kValueBytes))
		return std::nullopt;
	return RawValues(data, n);
}

std::optional<std::vector<std::string_view>> DecodeChannelNames(std::span<const std::byte> data, std::size_t n)
{
	Reader reader(data);
	// Each name takes at least its NUL, except a last one cut off by the end.
	if (n > 0 && !reader.expect_at_least(n - 1, 1))
		return std::nullopt;
	std::vector<std::string_view> names;
	names.reserve(n);
	for (std::size_t i = 0; i < n; ++i) {
		// A name asked for after the data has run out makes the whole decode fail.
		if (reader.remaining() == 0)
			return std::nullopt;
		names.push_back(reader.text_until('\0'));
	}
	return names;
}

bool WriteValueCell(const ParamDesc &desc, std::uint32_t raw, ParamType status_type, void *cell) noexcept
{
	if (desc.is_numeric()) {
		const float value = RawToValue(desc, raw);
		// The float is copied in native byte order into the caller's 4-byte cell.
		std::memcpy(cell, &value, sizeof value);
		return true;
	}
	if (desc.type == static_cast<std::uint16_t>(ParamType::on_off) ||
	    desc.type == static_cast<std::uint16_t>(status_type)) {
		std::memcpy(cell, &raw, sizeof raw);
		return true;
	}
	return false;
}

std::int32_t RawFromValueCell(const ParamDesc &desc, const void *cell) noexcept
{
	if (desc.is_numeric()) {
		float value = 0;
		std::memcpy(&value, cell, sizeof value);
		return ValueToRaw(desc, value);
	}
	// Any non-numeric type is sent as the cell's word, including types that WriteValueCell refuses
	// to fill.
	std::int32_t raw = 0;
	std::memcpy(&raw, cell, sizeof raw);
	return raw;
}

ChannelBatches GroupChannelsByDescriptor(const SysInfo &info, const SlotInfo &slot, std::string_view param,
                                         std::span<const std::uint16_t> channels)
{
	// Every channel is resolved before any batch is built, so a failure leaves no partial batches.
	std::vector<const ParamDesc *> resolved;
	resolved.reserve(channels.size());
	for (const std::uint16_t channel : channels) {
		const ChanInfo *chan = SysInfo::find_channel(slot, channel);
		if (!chan)
			return {{}, BatchFailure::channel_out_of_range};
		const ParamDesc *desc = info.find_param(chan->params, param);
		if (!desc)
			return {{}, BatchFailure::param_missing};
		resolved.push_back(desc);
	}

	ChannelBatches grouped;
	std::vector<ChannelBatch> &batches = grouped.batches;
	for (std::size_t i = 0; i < channels.size(); ++i) {
		// Batches are matched by descriptor pointer: channels 0, 1, 2 resolving to D1, D2, D1 give
		// D1 {0, 2} then D2 {1}.
		auto batch =
		    std::find_if(batches.begin(), batches.end(), [&](const ChannelBatch &b) { return b.desc == resolved[i]; });
		if (batch == batches.end())
			batch = batches.insert(batches.end(), ChannelBatch{resolved[i], {}});
		batch->channels.push_back(channels[i]);
	}
	return grouped;
}

} // namespace mf4410::wire
