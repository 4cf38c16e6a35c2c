/*
 * Writes the group argument fields of a request and reads the member words of a GETGRPCOMP reply,
 * both through the big-endian Writer and Reader.
 */
#include "wire/group.h"

#include "wire/reader.h"

namespace mf4410::wire {

void WriteMemberList(Writer &out, std::uint16_t group, std::span<const std::uint32_t> members) noexcept
{
	out.u16(group).separator().u16(static_cast<std::uint16_t>(members.size())).separator();
	for (const std::uint32_t member : members)
		out.u32(member);
}

std::optional<std::vector<std::uint32_t>> DecodeGroupMembers(std::span<const std::byte> data)
{
	Reader in(data);
	const std::uint16_t count = in.u16();
	if (!in.ok())
		return std::nullopt;
	// An empty group needs nothing behind its count.
	if (count == 0)
		return std::vector<std::uint32_t>();
	in.separator();
	// Each member takes 4 bytes; e.g. a count of 3 needs 12 bytes behind the ":", or the decode
	// yields nothing.
	if (!in.expect_at_least(count, 4))
		return std::nullopt;
	std::vector<std::uint32_t> members(count);
	for (std::uint32_t &member : members)
		member = in.u32();
	return members;
}

} // namespace mf4410::wire
