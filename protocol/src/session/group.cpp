/*
 * Each group operation is a single exchange. GetGroupMembers sends the group number as one u16 and
 * decodes the data part with wire::DecodeGroupMembers. The add and remove operations share
 * SendMemberList, which writes the group and its members through wire::WriteMemberList and returns
 * the status of run().
 */
#include "session/group.h"

#include <string_view>
#include <utility>

#include "session/exchange.h"
#include "wire/group.h"

namespace mf4410::session {

namespace {

// ADDCHTOGRP and REMCHFROMGRP differ only in the command.
Mf4410Status SendMemberList(Session &session, std::string_view command, std::uint16_t group,
                            std::span<const std::uint32_t> members)
{
	Exchange change(session, command, [&](wire::Writer &out) { wire::WriteMemberList(out, group, members); });
	return change.run();
}

} // namespace

Mf4410Status GetGroupMembers(Session &session, std::uint16_t group, std::vector<std::uint32_t> &members)
{
	Exchange get(session, wire::CommandRow("GETGRPCOMP"), [group](wire::Writer &out) { out.u16(group); });
	// On a transport error, a crate status or undecodable data, `members` is left as it was; it is
	// replaced only after decoding succeeds.
	return RunAndDecode(get, wire::DecodeGroupMembers, [&](std::vector<std::uint32_t> &decoded) {
		members = std::move(decoded);
		return session.status();
	});
}

Mf4410Status AddGroupMembers(Session &session, std::uint16_t group, std::span<const std::uint32_t> members)
{
	return SendMemberList(session, "ADDCHTOGRP", group, members);
}

Mf4410Status RemoveGroupMembers(Session &session, std::uint16_t group, std::span<const std::uint32_t> members)
{
	return SendMemberList(session, "REMCHFROMGRP", group, members);
}

} // namespace mf4410::session
