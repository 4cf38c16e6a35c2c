// Requests and replies of the channel and board value commands, the 4-byte
// value cells of the caller, and the grouping of a channel write by descriptor.
#ifndef MF4410_PROTOCOL_SRC_WIRE_VALUES_H
#define MF4410_PROTOCOL_SRC_WIRE_VALUES_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/reader.h"
#include "wire/sys_info.h"
#include "wire/writer.h"

namespace mf4410::wire {

// ---- requests ----------------------------------------------------------------
// Each Write* function appends the argument fields of its command behind the
// header; the exchange sizes the request by running it on a counting writer.

// slot ":" n ":" channels
void WriteGetChName(Writer &out, std::uint16_t slot, std::span<const std::uint16_t> channels) noexcept;

// slot ":" name ":" n ":" channels
void WriteSetChName(Writer &out, std::uint16_t slot, std::string_view name,
                    std::span<const std::uint16_t> channels) noexcept;

// slot ":" parameter ":" n ":" channels
void WriteGetChParam(Writer &out, std::uint16_t slot, std::string_view param,
                     std::span<const std::uint16_t> channels) noexcept;

// slot ":" parameter ":" raw value ":" k ":" channels
void WriteSetChParam(Writer &out, std::uint16_t slot, std::string_view param, std::int32_t raw,
                     std::span<const std::uint16_t> channels) noexcept;

// parameter ":" n ":" slots
void WriteGetBdParam(Writer &out, std::string_view param, std::span<const std::uint16_t> slots) noexcept;

// ---- replies -------------------------------------------------------------------

// Raw 32-bit values back to back, read where they stand in the reply.
class RawValues
{
public:
	static constexpr std::size_t kValueBytes = 4;

	// The first `n` values of `data`, which holds at least that many.
	RawValues(std::span<const std::byte> data, std::size_t n) noexcept : bytes_(data.first(n * kValueBytes)) {}

	std::size_t size() const noexcept { return bytes_.size() / kValueBytes; }
	std::uint32_t operator[](std::size_t i) const noexcept
	{
		return Reader(bytes_.subspan(i * kValueBytes, kValueBytes)).u32();
	}

private:
	std::span<const std::byte> bytes_;
};

// `n` raw 32-bit values back to back; nothing when the data part holds fewer.
std::optional<RawValues> DecodeRawValues(std::span<const std::byte> data, std::size_t n) noexcept;

// `n` names, each ended by a NUL (the last one may end with the data part);
// nothing when the data part holds fewer.
std::optional<std::vector<std::string_view>> DecodeChannelNames(std::span<const std::byte> data, std::size_t n);

// ---- value cells -----------------------------------------------------------------

inline constexpr std::size_t kValueCellBytes = 4;

// Writes the value of `raw` for `desc` to `cell`: a float scaled by the
// descriptor for a numeric parameter, the raw word for an on/off parameter
// and for `status_type` (the status word that the call passes on).  Any other
// type leaves the cell as it was; the result then is false.
bool WriteValueCell(const ParamDesc &desc, std::uint32_t raw, ParamType status_type, void *cell) noexcept;

// The raw value to send for the caller's cell: a numeric parameter's float
// converted by the descriptor, any other type's raw word as it stands.
std::int32_t RawFromValueCell(const ParamDesc &desc, const void *cell) noexcept;

// Walks the values of a read in request order: `resolve(i)` gives the
// descriptor of entry i, or nullptr when the cache does not know it.  Writes
// cell i of `cells` for each entry until one does not resolve; false then
// (earlier cells are written).
template <class Resolve>
bool WriteValueCells(const RawValues &raws, ParamType status_type, void *cells, Resolve &&resolve) noexcept
{
	auto *cell = static_cast<std::byte *>(cells);
	for (std::size_t i = 0; i < raws.size(); ++i, cell += kValueCellBytes) {
		const ParamDesc *desc = resolve(i);
		if (!desc)
			return false;
		WriteValueCell(*desc, raws[i], status_type, cell);
	}
	return true;
}

// ---- grouping a channel write --------------------------------------------------------

// The channels of one SETCHPARAM request: all of them resolve the parameter
// to `desc`, and they stand in the caller's order.
struct ChannelBatch {
	const ParamDesc *desc = nullptr;
	std::vector<std::uint16_t> channels;
};

enum class BatchFailure {
	channel_out_of_range, // a channel at or above the slot's channel count
	param_missing,        // a channel whose list does not hold the parameter
};

// Either the batches of a write or why there are none.
struct ChannelBatches {
	std::vector<ChannelBatch> batches;
	std::optional<BatchFailure> failure;
};

// Groups `channels` of `slot` by the descriptor that `param` resolves to.
// Every entry is checked before any batch is formed, so the first bad entry
// in list order decides the failure; batches stand in the order of their first
// channel.
ChannelBatches GroupChannelsByDescriptor(const SysInfo &info, const SlotInfo &slot, std::string_view param,
                                         std::span<const std::uint16_t> channels);

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_VALUES_H
