// What every exported shim shares: the handle check, the argument check, the
// exception guard (lists for the caller are voltaryx::MallocList).  The
// exchanges and the decoding of replies are the session's (session/).
//
// A shim is short:
//
//   MF4410_EXPORT Mf4410Status Mf4410GetGrpComp(Mf4410Handle h, uint16_t group, uint16_t *count,
//                                               uint32_t **members) {
//     return mf4410::api::WithSession(h, [&](mf4410::session::Session &session) {
//       if (mf4410::api::MissingArgument(session, count, members)) return session.status();
//       ... the session's operation (session/group.h), then the list handed over ...
//     });
//   }
#ifndef MF4410_PROTOCOL_SRC_API_SUPPORT_H
#define MF4410_PROTOCOL_SRC_API_SUPPORT_H

#include <cstddef>

#include "mf4410lib.h"
#include "session/session.h"

namespace mf4410::api {

// Looks the handle up first (6 and nothing stored when it names no session),
// then runs `body(session)`.  An exception that escapes the body becomes 9
// "User Memory not sufficient for communication" in the session when an
// allocation failed, and an internal error otherwise
// (Session::set_error_of_exception); the body must not remove the session.
template <class Body>
Mf4410Status WithSession(Mf4410Handle handle, Body &&body) noexcept
{
	session::Session *found = session::SessionFor(handle);
	if (!found)
		return MF4410_ERR_NO_SYSTEM;
	try {
		return body(*found);
	} catch (...) {
		return found->set_error_of_exception();
	}
}

// True, with 10 "Value out of range" stored, when any pointer is null.
template <class... Pointers>
bool MissingArgument(session::Session &session, const Pointers *...pointers) noexcept
{
	if (((pointers != nullptr) && ...))
		return false;
	session.set_error(session::Status::out_of_range);
	return true;
}

} // namespace mf4410::api

#endif // MF4410_PROTOCOL_SRC_API_SUPPORT_H
