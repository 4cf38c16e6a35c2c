#include "session/cache.h"

#include <new>
#include <span>

#include "session/exchange.h"
#include "wire/sys_info.h"

namespace mf4410::session {

Mf4410Status RefreshCache(Session &session) noexcept
{
	try {
		Exchange get(session, wire::CommandRow("GETSYSINFO"));
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		const std::span<const std::byte> data = get.data_bytes();
		// The cache is what its data decode to, so the same data again leave
		// it as it stands (the crate map of every panel refresh asks anew).
		if (session.cache && session.cache->decoded_from(data))
			return session.status();
		try {
			std::optional<wire::SysInfo> decoded = wire::DecodeSysInfo(data);
			if (!decoded)
				return get.malformed();
			decoded->source.assign(data.begin(), data.end());
			session.cache = std::make_unique<wire::SysInfo>(std::move(*decoded));
		} catch (const std::bad_alloc &) {
			session.cache.reset();
			return session.set_error(ToC(Status::no_memory), kTextNoMemoryForCache);
		}
		return session.status();
	} catch (...) { // the exchange's own buffers
		return session.set_error_of_exception();
	}
}

} // namespace mf4410::session
