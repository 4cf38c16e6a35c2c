// Exported channel-group functions: the argument checks, then the session's
// operation; the members read go to the caller as a list of its own.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/group.h"
#include "session/session.h"

namespace {

using mf4410::session::Session;

using MemberChange = Mf4410Status (*)(Session &, std::uint16_t, std::span<const std::uint32_t>);

// Mf4410AddChToGrp and Mf4410RemChToGrp differ only in the session's operation.
Mf4410Status ChangeMembers(Mf4410Handle h, MemberChange change, uint16_t group, uint16_t n, const uint32_t *members)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (n != 0 && mf4410::api::MissingArgument(session, members))
			return session.status();
		return change(session, group, std::span<const uint32_t>(members, n));
	});
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410GetGrpComp(Mf4410Handle h, uint16_t group, uint16_t *count, uint32_t **members)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, count, members))
			return session.status();
		std::vector<uint32_t> words;
		if (const Mf4410Status status = mf4410::session::GetGroupMembers(session, group, words); status != 0)
			return status;
		*members = voltaryx::CopyToList<uint32_t>(words).release();
		*count = static_cast<uint16_t>(words.size());
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410AddChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members)
{
	return ChangeMembers(h, mf4410::session::AddGroupMembers, group, n, members);
}

MF4410_EXPORT Mf4410Status Mf4410RemChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members)
{
	return ChangeMembers(h, mf4410::session::RemoveGroupMembers, group, n, members);
}

} // extern "C"
