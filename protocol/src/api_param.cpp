// Exported parameter information and property functions: answered from the
// session's configuration cache, with no traffic.
#include <cstring>
#include <optional>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/session.h"
#include "wire/param_props.h"
#include "wire/sys_info.h"

namespace {

using mf4410::session::Session;
using mf4410::session::Status;
using mf4410::wire::ParamIndexList;
using mf4410::wire::SlotInfo;
using mf4410::wire::SysInfo;

// The name cells written by MakeParamNameList must have the width that the public header gives the
// caller.
static_assert(mf4410::wire::kParamNameCellBytes == MF4410_PARAM_NAME_CELL);

// The index list that a call asks about, or nullptr with the session's status
// set: 9 without a cache, 7 for an unknown slot, 10 for a channel at or above
// the slot's channel count.  No channel (nullptr) means the board's list.
const ParamIndexList *FindParamList(Session &session, std::uint16_t slot, const std::uint16_t *channel)
{
	const SysInfo *cache = session.require_cache();
	if (!cache)
		return nullptr;
	const SlotInfo *slot_info = cache->find_slot(slot);
	if (!slot_info) {
		session.set_error(Status::no_slot);
		return nullptr;
	}
	// A null channel selects the board's parameter list. Otherwise the channel number is checked
	// against the slot's channels.
	if (!channel)
		return &slot_info->board_params;
	const mf4410::wire::ChanInfo *chan = SysInfo::find_channel(*slot_info, *channel);
	if (!chan) {
		session.set_error(Status::out_of_range);
		return nullptr;
	}
	return &chan->params;
}

// Shared by the channel and board info exports. It answers from the cache alone and hands the
// caller a name list of its own, which is written only after the slot and channel lookup succeeds.
Mf4410Status GetParamInfo(Mf4410Handle h, std::uint16_t slot, const std::uint16_t *channel, char **paramNameList)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramNameList))
			return session.status();
		const ParamIndexList *list = FindParamList(session, slot, channel);
		if (!list)
			return session.status();
		*paramNameList = mf4410::wire::MakeParamNameList(*session.cache, *list).release();
		return session.set_ok_keep_message();
	});
}

// Refusals come in a fixed order: null arguments, then slot or channel, then parameter name
// (param_not_found), then property name (param_prop_not_found). WriteParamProp fills value in the
// form of that property, so the caller's storage must suit it.
Mf4410Status GetParamProp(Mf4410Handle h, std::uint16_t slot, const std::uint16_t *channel, const char *paramName,
                          const char *propName, void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramName, propName, value))
			return session.status();
		const ParamIndexList *list = FindParamList(session, slot, channel);
		if (!list)
			return session.status();
		// The parameter name is searched only within the chosen board or channel list.
		const mf4410::wire::ParamDesc *desc = session.cache->find_param(*list, paramName);
		if (!desc)
			return session.set_error(Status::param_not_found);
		const std::optional<mf4410::wire::ParamProp> prop = mf4410::wire::FindParamProp(propName);
		if (!prop)
			return session.set_error(Status::param_prop_not_found);
		mf4410::wire::WriteParamProp(*desc, *prop, value);
		return session.set_ok_keep_message();
	});
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410GetChParamInfo(Mf4410Handle h, uint16_t slot, uint16_t channel, char **paramNameList)
{
	// Passes the address of the by-value channel argument. It stays valid because GetParamInfo
	// uses it only during this call.
	return GetParamInfo(h, slot, &channel, paramNameList);
}

MF4410_EXPORT Mf4410Status Mf4410GetBdParamInfo(Mf4410Handle h, uint16_t slot, char **paramNameList)
{
	// nullptr selects the board's parameter list.
	return GetParamInfo(h, slot, nullptr, paramNameList);
}

MF4410_EXPORT Mf4410Status Mf4410GetChParamProp(Mf4410Handle h, uint16_t slot, uint16_t channel, const char *paramName,
                                                const char *propName, void *value)
{
	return GetParamProp(h, slot, &channel, paramName, propName, value);
}

MF4410_EXPORT Mf4410Status Mf4410GetBdParamProp(Mf4410Handle h, uint16_t slot, const char *paramName,
                                                const char *propName, void *value)
{
	return GetParamProp(h, slot, nullptr, paramName, propName, value);
}

} // extern "C"
