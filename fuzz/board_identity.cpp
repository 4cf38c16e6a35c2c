// The TSTBDPRES decoder on a whole reply: the texts it gives lie inside the
// reply and never hold their separator.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const std::byte> reply = fuzz::AsBytes(data, size);
  const auto part = fuzz::DataPart("TSTBDPRES", reply);
  if (!part) return 0;
  const auto board = mf4410::wire::DecodeBoardIdentity(*part);
  if (!board) return 0;
  for (const std::string_view text : {board->model, board->description}) {
    fuzz::Check(fuzz::Inside(text, *part), "text inside the reply");
    fuzz::Check(text.find(':') == std::string_view::npos, "text stops at its separator");
  }
  // Two texts' separators, the serial number, ":" and the firmware word.
  fuzz::Check(board->model.size() + board->description.size() + 7 <= part->size(), "identity fits the reply");
  return 0;
}
