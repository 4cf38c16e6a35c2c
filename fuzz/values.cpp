// The GETCHPARAM and GETBDPARAM replies: the first byte picks a command-table
// row, the rest is the reply.  The raw values decode for as many entries as
// the request named, and each goes into its value cell through a descriptor
// that the crate could have described (the bytes of the first value pick its
// type and scaling), as the library does with its configuration cache.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "wire/command_table.h"
#include "wire/values.h"

namespace {

mf4410::wire::ParamDesc DescriptorFrom(std::uint32_t word)
{
	mf4410::wire::ParamDesc desc;
	desc.type = static_cast<std::uint16_t>(word & 0x3);
	desc.divide_flag = static_cast<std::uint16_t>((word >> 2) & 0x1);
	desc.is_signed = ((word >> 3) & 0x1) != 0;
	desc.exponent = static_cast<std::int16_t>(static_cast<std::int8_t>(word >> 8));
	desc.scale = static_cast<std::uint16_t>(word >> 16);
	return desc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size == 0)
		return 0;
	const mf4410::wire::CommandDesc &command = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
	const bool channel = command.name == "GETCHPARAM";
	if (!channel && command.name != "GETBDPARAM")
		return 0;
	const auto part = fuzz::DataPart(command.name, fuzz::AsBytes(data + 1, size - 1));
	if (!part)
		return 0;

	const std::size_t whole = part->size() / 4;
	for (const std::size_t n : {std::size_t{0}, std::size_t{1}, whole, whole + 1}) {
		const auto raws = mf4410::wire::DecodeRawValues(*part, n);
		fuzz::Check(raws.has_value() == (n <= whole), "values decode exactly when the data holds them");
		if (!raws)
			continue;
		fuzz::Check(raws->size() == n, "one value per entry asked for");
		for (std::size_t i = 0; i < n; ++i) {
			std::uint32_t expected = 0;
			for (std::size_t b = 0; b < 4; ++b)
				expected = (expected << 8) | std::to_integer<std::uint32_t>((*part)[4 * i + b]);
			fuzz::Check((*raws)[i] == expected, "values are big-endian words in order");
		}
		if (n == 0)
			continue;

		const mf4410::wire::ParamDesc desc = DescriptorFrom((*raws)[0]);
		std::vector<std::byte> cells(n * mf4410::wire::kValueCellBytes);
		const auto status = channel ? mf4410::wire::ParamType::channel_status : mf4410::wire::ParamType::board_status;
		mf4410::wire::WriteValueCells(*raws, status, cells.data(), [&](std::size_t) { return &desc; });
	}
	return 0;
}
