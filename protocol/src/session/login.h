// Opening and ending sessions.
#ifndef MF4410_PROTOCOL_SRC_SESSION_LOGIN_H
#define MF4410_PROTOCOL_SRC_SESSION_LOGIN_H

#include <string_view>

#include "mf4410lib.h"

namespace mf4410::session {

// Connects, logs in, builds the cache and returns the new handle, or -1; the
// result text goes to LogInOutMsg.  A failure at any step removes the new
// session, closes its link and gives out no handle.
Mf4410Handle Login(std::string_view connection_type, std::string_view address, std::string_view user_name,
                   std::string_view password) noexcept;

// Sends LOGOUT; removes the session only when the crate answers with status 0.
// A crate's refusal keeps the session as it was.  A logout that fails with the
// link lost keeps only the session's handle, status and message: its link is
// closed and its cache released, so that every later call on it that needs
// the crate or the cache fails at once with 2 and the text of ENOTCONN.
Mf4410Status Logout(Mf4410Handle handle) noexcept;

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_LOGIN_H
