// Exported channel name and value functions: the argument checks, then the
// session's operation.
#include <cstring>
#include <span>
#include <string_view>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/session.h"
#include "session/values.h"

namespace {

using mf4410::session::Session;
using mf4410::session::Status;

// Longest channel name that SETCHNAME may carry.
constexpr std::size_t kMaxChannelNameLength = 255;

// A list may be NULL when it is empty.
bool MissingList(Session &session, std::uint16_t n, const void *list) noexcept
{
	// A null list counts as missing only when n is above 0. In that case MissingArgument stores
	// out_of_range in the session.
	return n > 0 && mf4410::api::MissingArgument(session, list);
}

} // namespace

extern "C" {

// names holds n cells of 12 bytes, one for each requested channel.
MF4410_EXPORT Mf4410Status Mf4410GetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           char (*names)[12])
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		// channels is checked before names, so only the first missing list stores the status.
		if (MissingList(session, n, channels) || MissingList(session, n, names))
			return session.status();
		return mf4410::session::GetChannelNames(session, slot, std::span<const std::uint16_t>(channels, n), names);
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           const char *name)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (MissingList(session, n, channels) || mf4410::api::MissingArgument(session, name))
			return session.status();
		// strnlen scans at most 256 bytes, so an unterminated name is not read past that point. A
		// length of 256 means the name is too long: for example, a 300-character name gives 256,
		// which is above 255, so the call fails with out_of_range.
		const std::string_view text(name, strnlen(name, kMaxChannelNameLength + 1));
		if (text.size() > kMaxChannelNameLength)
			return session.set_error(Status::out_of_range);
		return mf4410::session::SetChannelName(session, slot, std::span<const std::uint16_t>(channels, n), text);
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, void *values)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		// paramName is always required. channels and values may be null only when n is 0.
		if (mf4410::api::MissingArgument(session, paramName) || MissingList(session, n, channels) ||
		    MissingList(session, n, values))
			return session.status();
		return mf4410::session::GetChannelValues(session, slot, paramName, std::span<const std::uint16_t>(channels, n),
		                                         values);
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, const void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		// value is required even when n is 0, unlike the channel list.
		if (mf4410::api::MissingArgument(session, paramName, value) || MissingList(session, n, channels))
			return session.status();
		return mf4410::session::SetChannelValues(session, slot, paramName, std::span<const std::uint16_t>(channels, n),
		                                         value);
	});
}

} // extern "C"
