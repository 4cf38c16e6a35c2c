// The GETSYSINFO reply: header, then the configuration-cache decoder. Every
// index that a decoded cache holds must name a descriptor. The property and
// name-list calls then answer from that cache, each into a buffer of exactly
// the size it documents, so that a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "wire/param_props.h"
#include "wire/sys_info.h"

namespace {

// Bytes each property writes, in the order of the property table.
constexpr std::size_t kPropBytes[mf4410::wire::kParamPropCount] = {4, 4, 4, 4, 4, 2, 2, 9, 9};

void CheckAnswers(const mf4410::wire::SysInfo &info, const mf4410::wire::ParamIndexList &list)
{
	// The list is a block of exactly its cells, so reading its last byte reads
	// inside it.
	const voltaryx::MallocList<char> cells = mf4410::wire::MakeParamNameList(info, list);
	const std::size_t end_cell = list.size() * mf4410::wire::kParamNameCellBytes;
	for (std::size_t i = 0; i < mf4410::wire::kParamNameCellBytes; ++i)
		fuzz::Check(cells[end_cell + i] == '\0', "one cell per name and an end cell of zeros");
	for (std::size_t i = 0; i < list.size(); ++i)
		fuzz::Check(cells[(i + 1) * mf4410::wire::kParamNameCellBytes - 1] == '\0', "every name ends in its cell");
	for (const std::uint16_t index : list) {
		for (std::size_t p = 0; p < mf4410::wire::kParamPropCount; ++p) {
			const auto prop = mf4410::wire::FindParamProp(mf4410::wire::kParamPropTable[p].name);
			fuzz::Check(prop.has_value(), "every property of the table is found");
			std::vector<std::byte> value(kPropBytes[static_cast<std::size_t>(*prop)]);
			mf4410::wire::WriteParamProp(info.params[index], *prop, value.data());
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("GETSYSINFO", fuzz::AsBytes(data, size));
	if (!part)
		return 0;
	const std::optional<mf4410::wire::SysInfo> info = mf4410::wire::DecodeSysInfo(*part);
	if (!info)
		return 0;

	const std::size_t params = info->params.size();
	auto indices_valid = [params](const mf4410::wire::ParamIndexList &list) {
		for (const std::uint16_t index : list)
			if (index >= params)
				return false;
		return true;
	};
	for (const mf4410::wire::SlotInfo &slot : info->slots) {
		fuzz::Check(indices_valid(slot.board_params), "board indices name descriptors");
		CheckAnswers(*info, slot.board_params);
		for (const mf4410::wire::ChanInfo &channel : slot.channels) {
			fuzz::Check(indices_valid(channel.params), "channel indices name descriptors");
			CheckAnswers(*info, channel.params);
		}
	}
	return 0;
}
