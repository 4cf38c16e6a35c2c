/*
 * Runs the channel and board exchanges of a session: each builds its request with a wire writer,
 * runs it as an Exchange and decodes the data part into the caller's buffers. Reads of parameter
 * values look up each entry's descriptor in the configuration cache only after the reply arrived,
 * to turn the raw values into the caller's cells. A write of channel values checks the cache
 * first, groups the channels by descriptor and sends one SETCHPARAM per group, stopping at the
 * first failure. TestBoard refreshes the cache before it asks whether a board is present.
 */
#include "session/values.h"

#include <cstring>
#include <optional>

#include "session/cache.h"
#include "session/exchange.h"
#include "wire/sys_info.h"
#include "wire/values.h"

namespace mf4410::session {

namespace {

// Runs a GETCHPARAM or GETBDPARAM exchange for `n` values and writes them as
// cells.  `resolver(cache)` gives the lookup of entry i's descriptor, or
// nothing (11 before any cell is written) when the cache lacks what all of
// them need; a lookup that finds no descriptor stops the cells there with 11.
template <class Resolver>
Mf4410Status ReadValueCells(Session &session, Exchange &exchange, std::size_t n, wire::ParamType status_type,
                            void *values, Resolver resolver)
{
	// The count n goes into the decoder, so the data part is read as n raw values.
	return RunAndDecode(
	    exchange, [n](std::span<const std::byte> data) { return wire::DecodeRawValues(data, n); },
	    [&](const wire::RawValues &raws) {
		    // The cache is checked only after the exchange succeeded, so a session without a cache
		    // still makes one round trip before it fails.
		    const wire::SysInfo *cache = session.require_cache();
		    if (!cache)
			    return session.status();
		    const auto descriptor_of = resolver(*cache);
		    // A slot missing from the cache, or an entry without a descriptor, gives
		    // config_changed (20), as the crate no longer matches the cached configuration.
		    if (!descriptor_of || !wire::WriteValueCells(raws, status_type, values, *descriptor_of))
			    return session.set_error(Status::config_changed);
		    return session.status();
	    });
}

} // namespace

Mf4410Status GetChannelNames(Session &session, std::uint16_t slot, std::span<const std::uint16_t> channels,
                             char (*names)[MF4410_CHANNEL_NAME_CELL])
{
	Exchange get(session, wire::CommandRow("GETCHNAME"),
	             [&](wire::Writer &out) { wire::WriteGetChName(out, slot, channels); });
	return RunAndDecode(
	    get, [&](std::span<const std::byte> data) { return wire::DecodeChannelNames(data, channels.size()); },
	    [&](const std::vector<std::string_view> &decoded) {
		    // names must have room for channels.size() cells, as that is the count passed to the
		    // decoder.
		    for (std::size_t i = 0; i < decoded.size(); ++i) {
			    // The caller's cell holds 11 characters and a NUL; a longer name is cut.
			    const std::string_view name = decoded[i].substr(0, MF4410_CHANNEL_NAME_CELL - 1);
			    // memcpy with an explicit NUL, as a string_view need not end with one.
			    std::memcpy(names[i], name.data(), name.size());
			    names[i][name.size()] = '\0';
		    }
		    return session.status();
	    });
}

Mf4410Status SetChannelName(Session &session, std::uint16_t slot, std::span<const std::uint16_t> channels,
                            std::string_view name)
{
	Exchange set(session, wire::CommandRow("SETCHNAME"),
	             [&](wire::Writer &out) { wire::WriteSetChName(out, slot, name, channels); });
	return set.run();
}

Mf4410Status GetChannelValues(Session &session, std::uint16_t slot, std::string_view param,
                              std::span<const std::uint16_t> channels, void *values)
{
	Exchange get(session, wire::CommandRow("GETCHPARAM"),
	             [&](wire::Writer &out) { wire::WriteGetChParam(out, slot, param, channels); });
	return ReadValueCells(
	    session, get, channels.size(), wire::ParamType::channel_status, values, [&](const wire::SysInfo &cache) {
		    const wire::SlotInfo *slot_info = cache.find_slot(slot);
		    // slot_info is dereferenced here unchecked; the lookup is returned only when slot_info
		    // was found.
		    auto descriptor_of = [&cache, slot_info, channels, param](std::size_t i) -> const wire::ParamDesc * {
			    const wire::ChanInfo *chan = wire::SysInfo::find_channel(*slot_info, channels[i]);
			    return chan ? cache.find_param(chan->params, param) : nullptr;
		    };
		    // An unknown slot fails before any cell is written.
		    return slot_info ? std::optional(descriptor_of) : std::nullopt;
	    });
}

Mf4410Status SetChannelValues(Session &session, std::uint16_t slot, std::string_view param,
                              std::span<const std::uint16_t> channels, const void *value)
{
	// The cache is checked before any request, so an unknown slot or bad channels send nothing.
	const wire::SysInfo *cache = session.require_cache();
	if (!cache)
		return session.status();
	const wire::SlotInfo *slot_info = cache->find_slot(slot);
	if (!slot_info)
		return session.set_error(Status::config_changed);
	// Nothing to write: no request, and the session's message stays.
	if (channels.empty())
		return session.set_ok_keep_message();

	// Channels that share a descriptor form one batch: channels 0 and 1 with one descriptor and 2
	// with another give two SETCHPARAM requests.
	const wire::ChannelBatches grouped = wire::GroupChannelsByDescriptor(*cache, *slot_info, param, channels);
	if (grouped.failure) {
		// A channel that is not in the slot gives out_of_range (10); any other grouping failure
		// gives config_changed (20).
		return session.set_error(grouped.failure == wire::BatchFailure::channel_out_of_range ? Status::out_of_range
		                                                                                     : Status::config_changed);
	}
	for (const wire::ChannelBatch &batch : grouped.batches) {
		// Converted once per batch, because each descriptor may turn the same value cell into a
		// different raw value.
		const std::int32_t raw = wire::RawFromValueCell(*batch.desc, value);
		Exchange set(session, wire::CommandRow("SETCHPARAM"),
		             [&](wire::Writer &out) { wire::WriteSetChParam(out, slot, param, raw, batch.channels); });
		// Batches already sent stay applied on the crate when a later one fails.
		if (const Mf4410Status status = set.run(); status != 0)
			return status;
	}
	return session.status();
}

Mf4410Status GetBoardValues(Session &session, std::string_view param, std::span<const std::uint16_t> slots,
                            void *values)
{
	Exchange get(session, wire::CommandRow("GETBDPARAM"),
	             [&](wire::Writer &out) { wire::WriteGetBdParam(out, param, slots); });
	return ReadValueCells(session, get, slots.size(), wire::ParamType::board_status, values,
	                      [&](const wire::SysInfo &cache) {
		                      // The optional is never empty here: each slot is looked up on its
		                      // own, so an unknown slot fails only at its own entry.
		                      return std::optional([&cache, slots, param](std::size_t i) -> const wire::ParamDesc * {
			                      const wire::SlotInfo *slot_info = cache.find_slot(slots[i]);
			                      return slot_info ? cache.find_param(slot_info->board_params, param) : nullptr;
		                      });
	                      });
}

Mf4410Status TestBoard(Session &session, std::uint16_t slot, const BoardUse &use)
{
	// A failed refresh returns its status and sends no TSTBDPRES.
	if (const Mf4410Status status = RefreshCache(session); status != 0)
		return status;
	Exchange test(session, wire::CommandRow("TSTBDPRES"), [slot](wire::Writer &out) { out.u16(slot); });
	return RunAndDecode(test, wire::DecodeBoardIdentity, [&](const wire::BoardIdentity &board) {
		// The caller's callback receives the decoded identity; the status returned afterwards is
		// the exchange's.
		use(board);
		return session.status();
	});
}

Mf4410Status GetCrateMap(Session &session, const CrateMapUse &use)
{
	Exchange map(session, wire::CommandRow("GETCRATEMAP"));
	return RunAndDecode(map, wire::DecodeCrateMap, [&](const std::vector<wire::BoardIdentity> &slots) {
		use(slots);
		return session.status();
	});
}

Mf4410Status GetSystemComposition(Session &session, wire::SystemComposition &composition)
{
	Exchange get(session, wire::CommandRow("GETSYSCOMP"));
	return RunAndDecode(get, wire::DecodeSystemComposition, [&](wire::SystemComposition &decoded) {
		composition = std::move(decoded);
		return session.status();
	});
}

} // namespace mf4410::session
