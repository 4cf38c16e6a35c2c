// The GETSYSINFO reply: header, then the configuration-cache decoder. Every
// index that a decoded cache holds must name a descriptor.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/sys_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto part = fuzz::DataPart("GETSYSINFO", fuzz::AsBytes(data, size));
  if (!part) return 0;
  const std::optional<mf4410::wire::SysInfo> info = mf4410::wire::DecodeSysInfo(*part);
  if (!info) return 0;

  const std::size_t params = info->params.size();
  auto indices_valid = [params](const mf4410::wire::ParamIndexList &list) {
    for (const std::uint16_t index : list)
      if (index >= params) return false;
    return true;
  };
  for (const mf4410::wire::SlotInfo &slot : info->slots) {
    fuzz::Check(indices_valid(slot.board_params), "board indices name descriptors");
    for (const mf4410::wire::ChanInfo &channel : slot.channels)
      fuzz::Check(indices_valid(channel.params), "channel indices name descriptors");
  }
  return 0;
}
