/*
 * Decodes a GETSYSINFO reply into a SysInfo cache of parameter descriptors, slots and per-channel
 * parameter index lists, and answers lookups on it. DecodeSysInfo reads, in order, the descriptor
 * block, the slot numbers, the channel counts, and then for each slot its board list followed by
 * one list per channel. Each count is checked against the bytes left before anything is reserved,
 * and every index is checked against the descriptor count. The find_* methods then turn a slot
 * number, channel or parameter name into a pointer into this cache.
 */
#include "wire/sys_info.h"

#include <algorithm>
#include <cstring>

#include "wire/reader.h"

namespace mf4410::wire {

namespace {

// The flags word holds the type in its upper 16 bits and the flag bits below, so 0x0001C000
// decodes as type 1, writable and signed.
constexpr std::uint32_t kWritableBit = 0x8000;
constexpr std::uint32_t kSignedBit = 0x4000;
constexpr int kTypeShift = 16;
// The smallest wire form of an index list: its count alone (the last list of
// a reply may end there).
constexpr std::size_t kMinListBytes = 2;

template <std::size_t N>
void CopyText(std::array<char, N> &field, std::span<const std::byte> bytes)
{
	// Copies at most N bytes, so any bytes not received keep the field's zero initialisation.
	std::memcpy(field.data(), bytes.data(), std::min(N, bytes.size()));
}

ParamDesc DecodeParamDesc(Reader &reader)
{
	ParamDesc desc;
	CopyText(desc.name, reader.bytes(ParamDesc::kNameBytes));
	// std::find yields end() when there is no NUL, so a name filling all 10 bytes gets length 10.
	desc.name_length =
	    static_cast<std::uint8_t>(std::find(desc.name.begin(), desc.name.end(), '\0') - desc.name.begin());
	const std::uint32_t flags = reader.u32();
	desc.type = static_cast<std::uint16_t>(flags >> kTypeShift);
	desc.writable = (flags & kWritableBit) != 0;
	desc.is_signed = (flags & kSignedBit) != 0;
	// Both branches take 18 bytes (8+8+2, or 4+4+2+2+2+2+2), so with the 10-byte name and 4-byte
	// flags every descriptor is 32 bytes, the kWireBytes that DecodeSysInfo checks per descriptor.
	if (desc.type == static_cast<std::uint16_t>(ParamType::on_off)) {
		CopyText(desc.on_state, reader.bytes(ParamDesc::kStateBytes));
		CopyText(desc.off_state, reader.bytes(ParamDesc::kStateBytes));
		reader.skip(2);
	} else {
		desc.minimum = reader.i32();
		desc.maximum = reader.i32();
		desc.divide_flag = reader.u16();
		desc.scale = reader.u16();
		desc.unit = reader.u16();
		desc.exponent = reader.i16();
		reader.skip(2);
	}
	return desc;
}

// A count, ":", that many indices, and a closing ":" (which may be missing at
// the very end of the reply).
bool DecodeIndexList(Reader &reader, std::size_t param_count, ParamIndexList &list)
{
	const std::uint16_t count = reader.u16();
	reader.separator();
	// Each index is 2 bytes, so a count the remaining data cannot hold is refused before reserve.
	if (!reader.expect_at_least(count, 2))
		return false;
	list.reserve(count);
	for (std::uint16_t i = 0; i < count; ++i) {
		const std::uint16_t index = reader.u16();
		// Rejecting indices at or above the descriptor count lets later lookups index params
		// directly.
		if (index >= param_count)
			return false;
		list.push_back(index);
	}
	// The closing ":" is read only when bytes remain, which lets the last list of the reply end
	// without it.
	if (reader.remaining() > 0)
		reader.separator();
	return reader.ok();
}

} // namespace

bool SysInfo::decoded_from(std::span<const std::byte> data) const noexcept
{
	// One memcmp: the standard algorithms compare std::byte one at a time.
	return data.size() == source.size() && (data.empty() || std::memcmp(data.data(), source.data(), data.size()) == 0);
}

const SlotInfo *SysInfo::find_slot(std::uint16_t slot) const noexcept
{
	for (const SlotInfo &info : slots) {
		// The slot is compared as unsigned, so a stored slot of -1 matches a request for 65535.
		if (static_cast<std::uint16_t>(info.slot) == slot)
			return &info;
	}
	return nullptr;
}

const ChanInfo *SysInfo::find_channel(const SlotInfo &slot, std::uint16_t channel) noexcept
{
	return channel < slot.channels.size() ? &slot.channels[channel] : nullptr;
}

const ParamDesc *SysInfo::find_param(const ParamIndexList &list, std::string_view name) const noexcept
{
	for (const std::uint16_t index : list) {
		// Indices at or beyond params.size() are passed over rather than read.
		if (index < params.size() && params[index].has_name(name))
			return &params[index];
	}
	return nullptr;
}

std::optional<SysInfo> DecodeSysInfo(std::span<const std::byte> data)
{
	Reader reader(data);
	SysInfo info;

	const std::uint16_t param_count = reader.u16();
	reader.separator();
	if (!reader.expect_at_least(param_count, ParamDesc::kWireBytes))
		return std::nullopt;
	info.params.reserve(param_count);
	for (std::uint16_t i = 0; i < param_count; ++i)
		info.params.push_back(DecodeParamDesc(reader));
	reader.separator();

	const std::uint16_t slot_count = reader.u16();
	reader.separator();
	// Slot numbers, ":", channel counts, ":": 4 bytes per slot at least.
	if (!reader.expect_at_least(slot_count, 4))
		return std::nullopt;
	info.slots.resize(slot_count);
	for (SlotInfo &slot : info.slots)
		slot.slot = reader.i16();
	reader.separator();
	std::vector<std::uint16_t> channel_counts(slot_count);
	for (std::uint16_t &count : channel_counts)
		count = reader.u16();
	reader.separator();

	for (std::size_t s = 0; s < info.slots.size(); ++s) {
		SlotInfo &slot = info.slots[s];
		if (!DecodeIndexList(reader, param_count, slot.board_params))
			return std::nullopt;
		// Each channel list needs at least its 2-byte count.
		if (!reader.expect_at_least(channel_counts[s], kMinListBytes))
			return std::nullopt;
		slot.channels.resize(channel_counts[s]);
		for (ChanInfo &channel : slot.channels) {
			if (!DecodeIndexList(reader, param_count, channel.params))
				return std::nullopt;
		}
	}
	// This catches a read past the data in parts that had no count check, such as the separators.
	if (!reader.ok())
		return std::nullopt;
	return info;
}

} // namespace mf4410::wire
