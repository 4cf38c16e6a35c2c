// Channel groups as operations of a session: one exchange each, the member
// words passed through as they are.
#ifndef MF4410_PROTOCOL_SRC_SESSION_GROUP_H
#define MF4410_PROTOCOL_SRC_SESSION_GROUP_H

#include <cstdint>
#include <span>
#include <vector>

#include "mf4410lib.h"
#include "session/session.h"

namespace mf4410::session {

// GETGRPCOMP of `group`: on status 0 its member words, in host order, go to
// `members`.
Mf4410Status GetGroupMembers(Session &session, std::uint16_t group, std::vector<std::uint32_t> &members);
// ADDCHTOGRP of `members` (at most 65535 words) to `group`, in their order.
Mf4410Status AddGroupMembers(Session &session, std::uint16_t group, std::span<const std::uint32_t> members);
// REMCHFROMGRP of `members` (at most 65535 words) from `group`, in their order.
Mf4410Status RemoveGroupMembers(Session &session, std::uint16_t group, std::span<const std::uint32_t> members);

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_GROUP_H
