// Channel groups: the member list of GETGRPCOMP, ADDCHTOGRP and REMCHFROMGRP.
// Member words are passed through as they are; only their byte order changes.
#ifndef MF4410_PROTOCOL_SRC_WIRE_GROUP_H
#define MF4410_PROTOCOL_SRC_WIRE_GROUP_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wire/writer.h"

namespace mf4410::wire {

// Writes group, ":", the member count, ":", and the member words back to back,
// all big-endian.  `members` holds at most 65535 words.
void WriteMemberList(Writer &out, std::uint16_t group, std::span<const std::uint32_t> members) noexcept;

// Decodes the data part of a GETGRPCOMP reply: the count, ":", and that many
// words (bytes behind them are ignored; a count of 0 needs no ":").  Nothing when the data part is
// shorter than its count needs; nothing is allocated for such a count.
// Throws std::bad_alloc when memory runs out.
std::optional<std::vector<std::uint32_t>> DecodeGroupMembers(std::span<const std::byte> data);

} // namespace mf4410::wire

#endif // MF4410_PROTOCOL_SRC_WIRE_GROUP_H
