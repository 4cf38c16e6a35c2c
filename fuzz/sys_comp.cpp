// The GETSYSCOMP decoder on a whole reply: the board words it gives are as
// many as the crate words announce, and all of them came from the reply.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/crate_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::span<const std::byte> reply = fuzz::AsBytes(data, size);
  const auto part = fuzz::DataPart("GETSYSCOMP", reply);
  if (!part) return 0;
  const auto composition = mf4410::wire::DecodeSystemComposition(*part);
  if (!composition) return 0;
  std::size_t boards = 0;
  for (const std::uint16_t word : composition->crate_words) boards += word & 0xFF;
  fuzz::Check(composition->board_words.size() == boards, "one board word per announced board");
  fuzz::Check(2 + composition->crate_words.size() * 2 + boards * 4 <= part->size(), "words fit the reply");
  return 0;
}
