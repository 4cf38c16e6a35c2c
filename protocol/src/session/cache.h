// Building the session's configuration cache.
#ifndef MF4410_PROTOCOL_SRC_SESSION_CACHE_H
#define MF4410_PROTOCOL_SRC_SESSION_CACHE_H

#include "session/session.h"

namespace mf4410::session {

// Rebuilds the session's cache with a GETSYSINFO exchange; a reply whose
// data equal those of the cache in hand keeps that cache, as rebuilding it
// would give the same.  A transport failure, a crate status or a malformed
// reply ends with that status and keeps the old cache.  Out of memory while
// building: the session is left without a cache, status 9 "User Memory not
// sufficient:Please MAKE LOGOUT".
Mf4410Status RefreshCache(Session &session) noexcept;

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_CACHE_H
