// Exported channel name and value functions: one exchange each, except that
// a write is split into one exchange per parameter descriptor.
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/exchange.h"
#include "session/session.h"
#include "wire/sys_info.h"
#include "wire/values.h"

namespace {

using mf4410::session::Exchange;
using mf4410::session::Session;
using mf4410::session::Status;

// Longest channel name that SETCHNAME may carry.
constexpr std::size_t kMaxChannelNameLength = 255;

// A list may be NULL when it is empty.
bool MissingList(Session &session, std::uint16_t n, const void *list) noexcept
{
	return n > 0 && mf4410::api::MissingArgument(session, list);
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410GetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           char (*names)[12])
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (MissingList(session, n, channels) || MissingList(session, n, names))
			return session.status();
		const auto requested = std::span<const std::uint16_t>(channels, n);
		Exchange get(session, "GETCHNAME", mf4410::wire::GetChNameBytes(n));
		mf4410::wire::WriteGetChName(get.request(), slot, requested);
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		const auto decoded = mf4410::wire::DecodeChannelNames(get.data_bytes(), n);
		if (!decoded)
			return get.malformed();
		for (std::size_t i = 0; i < decoded->size(); ++i) {
			// The caller's cell holds 11 characters and a NUL; a longer name is cut.
			const std::string_view name = (*decoded)[i].substr(0, MF4410_CHANNEL_NAME_CELL - 1);
			std::memcpy(names[i], name.data(), name.size());
			names[i][name.size()] = '\0';
		}
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           const char *name)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (MissingList(session, n, channels) || mf4410::api::MissingArgument(session, name))
			return session.status();
		const std::string_view text(name, strnlen(name, kMaxChannelNameLength + 1));
		if (text.size() > kMaxChannelNameLength)
			return session.set_error(Status::out_of_range);
		Exchange set(session, "SETCHNAME", mf4410::wire::SetChNameBytes(text, n));
		mf4410::wire::WriteSetChName(set.request(), slot, text, std::span<const std::uint16_t>(channels, n));
		return set.run();
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, void *values)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramName) || MissingList(session, n, channels) ||
		    MissingList(session, n, values))
			return session.status();
		const std::string_view param(paramName);
		const auto requested = std::span<const std::uint16_t>(channels, n);
		Exchange get(session, "GETCHPARAM", mf4410::wire::GetChParamBytes(param, n));
		mf4410::wire::WriteGetChParam(get.request(), slot, param, requested);
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		const auto raws = mf4410::wire::DecodeRawValues(get.data_bytes(), n);
		if (!raws)
			return get.malformed();

		const mf4410::wire::SysInfo *cache = session.require_cache();
		if (!cache)
			return session.status();
		const mf4410::wire::SlotInfo *slot_info = cache->find_slot(slot);
		if (!slot_info)
			return session.set_error(Status::config_changed);
		const bool known =
		    mf4410::wire::WriteValueCells(*raws, mf4410::wire::ParamType::channel_status, values,
		                                  [&](std::size_t i) -> const mf4410::wire::ParamDesc * {
			                                  const mf4410::wire::ChanInfo *chan =
			                                      mf4410::wire::SysInfo::find_channel(*slot_info, requested[i]);
			                                  return chan ? cache->find_param(chan->params, param) : nullptr;
		                                  });
		if (!known)
			return session.set_error(Status::config_changed);
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, const void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramName, value) || MissingList(session, n, channels))
			return session.status();
		const mf4410::wire::SysInfo *cache = session.require_cache();
		if (!cache)
			return session.status();
		const mf4410::wire::SlotInfo *slot_info = cache->find_slot(slot);
		if (!slot_info)
			return session.set_error(Status::config_changed);
		// Nothing to write: no request, and the session's message stays.
		if (n == 0)
			return session.set_ok_keep_message();

		const std::string_view param(paramName);
		const mf4410::wire::ChannelBatches grouped = mf4410::wire::GroupChannelsByDescriptor(
		    *cache, *slot_info, param, std::span<const std::uint16_t>(channels, n));
		if (grouped.failure) {
			return session.set_error(grouped.failure == mf4410::wire::BatchFailure::channel_out_of_range
			                             ? Status::out_of_range
			                             : Status::config_changed);
		}
		for (const mf4410::wire::ChannelBatch &batch : grouped.batches) {
			Exchange set(session, "SETCHPARAM", mf4410::wire::SetChParamBytes(param, batch.channels.size()));
			mf4410::wire::WriteSetChParam(set.request(), slot, param,
			                              mf4410::wire::RawFromValueCell(*batch.desc, value), batch.channels);
			if (const Mf4410Status status = set.run(); status != 0)
				return status;
		}
		return session.status();
	});
}

} // extern "C"
