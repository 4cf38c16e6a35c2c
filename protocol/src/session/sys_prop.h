// System properties and commands as operations of a session: the exchanges
// of one row of the property table and the decoding of its reply.  The
// exports look the row up and refuse what it does not allow before they call
// these.
#ifndef MF4410_PROTOCOL_SRC_SESSION_SYS_PROP_H
#define MF4410_PROTOCOL_SRC_SESSION_SYS_PROP_H

#include "mf4410lib.h"
#include "session/session.h"
#include "wire/sys_prop.h"

namespace mf4410::session {

// The row's get command; on status 0 the value that the row's decoder reads
// from the data part goes to `value` (3 "Malformed reply from server" when it
// cannot).  The row has a decoder.
Mf4410Status GetSysProp(Session &session, const wire::SysPropDesc &row, wire::SysPropValue &value);
// The row's set command with `value` encoded as its argument fields; the
// crate's status.  The row has an encoder.
Mf4410Status SetSysProp(Session &session, const wire::SysPropDesc &row, const wire::SysPropValue &value);
// The command's steps in order, each a whole exchange; the first that does
// not give 0 ends the command with its status.
Mf4410Status ExecCommand(Session &session, const wire::SysPropDesc &row);

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_SYS_PROP_H
