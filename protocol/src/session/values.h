// Channel names and values, board values, board identities and the crate map
// as operations of a session: each builds its requests, runs the exchanges
// and decodes or writes what the caller gets.  The exports only check their
// arguments and hand the results over.
#ifndef MF4410_PROTOCOL_SRC_SESSION_VALUES_H
#define MF4410_PROTOCOL_SRC_SESSION_VALUES_H

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "mf4410lib.h"
#include "session/session.h"
#include "wire/crate_map.h"

namespace mf4410::session {

// GETCHNAME: the name of each of `channels` of `slot`, cut to 11 characters
// and a NUL, into `names` (channels.size() cells).
Mf4410Status GetChannelNames(Session &session, std::uint16_t slot, std::span<const std::uint16_t> channels,
                             char (*names)[MF4410_CHANNEL_NAME_CELL]);
// SETCHNAME of `name` (at most 255 characters) for `channels` of `slot`.
Mf4410Status SetChannelName(Session &session, std::uint16_t slot, std::span<const std::uint16_t> channels,
                            std::string_view name);

// GETCHPARAM: one value cell of `param` per channel into `values`, each
// written after the parameter's descriptor in the cache (11 when the slot or
// a channel's parameter is not in it).
Mf4410Status GetChannelValues(Session &session, std::uint16_t slot, std::string_view param,
                              std::span<const std::uint16_t> channels, void *values);
// SETCHPARAM of the value cell `value`: one exchange per parameter descriptor
// among `channels`, stopping at the first that fails.  No channels: 0 and no
// exchange, the message kept.
Mf4410Status SetChannelValues(Session &session, std::uint16_t slot, std::string_view param,
                              std::span<const std::uint16_t> channels, const void *value);
// GETBDPARAM: one value cell of `param` per slot into `values`.
Mf4410Status GetBoardValues(Session &session, std::string_view param, std::span<const std::uint16_t> slots,
                            void *values);

// The texts of a board identity point into the reply, so they are handed to
// `use` while it is still there; `use` may throw std::bad_alloc.
using BoardUse = std::function<void(const wire::BoardIdentity &)>;
using CrateMapUse = std::function<void(const std::vector<wire::BoardIdentity> &)>;

// Refreshes the cache, then TSTBDPRES of `slot`: its identity to `use`.
Mf4410Status TestBoard(Session &session, std::uint16_t slot, const BoardUse &use);
// GETCRATEMAP: the identity of every slot to `use` (the caller refreshes the
// cache once it has handed the map over).
Mf4410Status GetCrateMap(Session &session, const CrateMapUse &use);
// GETSYSCOMP into `composition`.
Mf4410Status GetSystemComposition(Session &session, wire::SystemComposition &composition);

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_VALUES_H
