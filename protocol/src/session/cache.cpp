#include "session/cache.h"

#include <new>

#include "session/exchange.h"
#include "wire/sys_info.h"

namespace mf4410::session {

Mf4410Status RefreshCache(Session &session) noexcept
{
	try {
		Exchange get(session, wire::CommandRow("GETSYSINFO"));
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		try {
			std::optional<wire::SysInfo> decoded = wire::DecodeSysInfo(get.data_bytes());
			if (!decoded)
				return get.malformed();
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
