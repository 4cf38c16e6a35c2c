// Exported channel-group functions: one exchange each, member words passed
// through unchanged.
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/exchange.h"
#include "session/session.h"
#include "wire/group.h"

namespace {

using mf4410::session::Exchange;
using mf4410::session::Session;

// ADDCHTOGRP and REMCHFROMGRP differ only in the command.
Mf4410Status SendMemberList(Mf4410Handle h, std::string_view command, uint16_t group, uint16_t n,
                            const uint32_t *members)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (n != 0 && mf4410::api::MissingArgument(session, members))
			return session.status();
		const std::span<const uint32_t> list(members, n);
		Exchange change(session, command, mf4410::wire::MemberListArgumentBytes(n));
		mf4410::wire::WriteMemberList(change.request(), group, list);
		return change.run();
	});
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410GetGrpComp(Mf4410Handle h, uint16_t group, uint16_t *count, uint32_t **members)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, count, members))
			return session.status();
		Exchange get(session, "GETGRPCOMP", mf4410::wire::kGroupArgumentBytes);
		get.request().u16(group);
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		const std::optional<std::vector<uint32_t>> decoded = mf4410::wire::DecodeGroupMembers(get.data_bytes());
		if (!decoded)
			return get.malformed();

		voltaryx::MallocList<uint32_t> list = voltaryx::AllocateList<uint32_t>(decoded->size());
		std::copy(decoded->begin(), decoded->end(), list.get());
		*members = list.release();
		*count = static_cast<uint16_t>(decoded->size());
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410AddChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members)
{
	return SendMemberList(h, "ADDCHTOGRP", group, n, members);
}

MF4410_EXPORT Mf4410Status Mf4410RemChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members)
{
	return SendMemberList(h, "REMCHFROMGRP", group, n, members);
}

} // extern "C"
