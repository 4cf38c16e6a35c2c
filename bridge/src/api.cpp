// The exported TOLMHV functions: look the system name up, then call mf4410lib.

#include "tolmbridge.h"

#include "composition.h"
#include "system_table.h"
#include <voltaryx/crate_map_lists.h>

#include "mf4410lib.h"

namespace {

using tolm::system_table;

constexpr const char *kReleaseText = "1.0";
constexpr const char *kTcpIpConnection = "TCP/IP";
constexpr const char *kRs232Connection = "RS232";

// Handle of every name that is not registered, for which mf4410lib gives "System NOT Present".
constexpr Mf4410Handle kNoHandle = -1;

// Calls the mf4410lib function `Call` for the handle of `systemName`, with the other
// arguments unchanged.
template <auto Call, typename... Args>
TolmHvResult forward(const char *systemName, Args... args) noexcept
{
	const auto handle = system_table().find_handle(systemName);
	if (!handle)
		return TOLMHV_SYSTEM_NOT_FOUND;
	return Call(*handle, args...);
}

// Calls `call` with the handle of `systemName` and, when it succeeds, reads the crate's
// composition into `composition`; the first status that is not 0 is the result.
template <typename Call>
TolmHvResult call_with_composition(const char *systemName, tolm::Composition &composition, Call call) noexcept
{
	const auto handle = system_table().find_handle(systemName);
	if (!handle)
		return TOLMHV_SYSTEM_NOT_FOUND;
	const Mf4410Status status = call(*handle);
	if (status != 0)
		return status;
	return composition.read(*handle);
}

} // namespace

extern "C" {

const char *TOLMHVLibSwRel(void)
{
	return kReleaseText;
}

const char *TOLMHVGetError(const char *systemName)
{
	return Mf4410GetError(system_table().find_handle(systemName).value_or(kNoHandle));
}

TolmHvResult TOLMHVInitSystem(const char *systemName, int32_t linkType, const void *address, const char *userName,
                              const char *password)
{
	auto &table = system_table();
	if (!tolm::SystemTable::fits(systemName) || table.find(systemName))
		return TOLMHV_INIT_SYSTEM_FAILED;

	const char *connection = linkType == 0 ? kTcpIpConnection : kRs232Connection;
	const Mf4410Handle handle = Mf4410Login(connection, static_cast<const char *>(address), userName, password);
	if (handle < 0)
		return TOLMHV_INIT_SYSTEM_FAILED;
	if (!table.add(systemName, handle)) {
		// A session that no name reaches could never be logged out.
		Mf4410Logout(handle);
		return TOLMHV_INIT_SYSTEM_FAILED;
	}
	return TOLMHV_OK;
}

TolmHvResult TOLMHVDeinitSystem(const char *systemName)
{
	auto &table = system_table();
	const auto index = table.find(systemName);
	if (!index)
		return TOLMHV_SYSTEM_NOT_FOUND;
	if (Mf4410Logout(table.entries()[*index].handle) < 0)
		return TOLMHV_DEINIT_SYSTEM_FAILED;
	// A positive status (lost link, time-out, refusal) frees the name all the same.
	table.remove(*index);
	return TOLMHV_OK;
}

TolmHvResult TOLMHVGetChName(const char *systemName, uint16_t slot, uint16_t n, const uint16_t *channels,
                             char (*names)[12])
{
	return forward<Mf4410GetChName>(systemName, slot, n, channels, names);
}

TolmHvResult TOLMHVSetChName(const char *systemName, uint16_t slot, uint16_t n, const uint16_t *channels,
                             const char *name)
{
	return forward<Mf4410SetChName>(systemName, slot, n, channels, name);
}

TolmHvResult TOLMHVGetChParamInfo(const char *systemName, uint16_t slot, uint16_t channel, char **paramNameList)
{
	return forward<Mf4410GetChParamInfo>(systemName, slot, channel, paramNameList);
}

TolmHvResult TOLMHVGetChParamProp(const char *systemName, uint16_t slot, uint16_t channel, const char *paramName,
                                  const char *propName, void *value)
{
	return forward<Mf4410GetChParamProp>(systemName, slot, channel, paramName, propName, value);
}

TolmHvResult TOLMHVGetChParam(const char *systemName, uint16_t slot, const char *paramName, uint16_t n,
                              const uint16_t *channels, void *values)
{
	return forward<Mf4410GetChParam>(systemName, slot, paramName, n, channels, values);
}

TolmHvResult TOLMHVSetChParam(const char *systemName, uint16_t slot, const char *paramName, uint16_t n,
                              const uint16_t *channels, const void *value)
{
	return forward<Mf4410SetChParam>(systemName, slot, paramName, n, channels, value);
}

TolmHvResult TOLMHVTestBdPresence(const char *systemName, uint16_t slot, uint16_t *nrOfCh, char *model,
                                  char *description, uint16_t *serNum, uint8_t *fwMinor, uint8_t *fwMajor)
{
	tolm::Composition composition;
	const auto test_board = [&](Mf4410Handle handle) {
		if (nrOfCh == nullptr)
			return static_cast<Mf4410Status>(MF4410_ERR_OUT_OF_RANGE);
		return Mf4410TestBdPresence(handle, slot, model, description, serNum, fwMinor, fwMajor);
	};
	const TolmHvResult result = call_with_composition(systemName, composition, test_board);
	if (result != TOLMHV_OK)
		return result;
	*nrOfCh = composition.channel_count(slot);
	return TOLMHV_OK;
}

TolmHvResult TOLMHVGetBdParamInfo(const char *systemName, uint16_t slot, char **paramNameList)
{
	return forward<Mf4410GetBdParamInfo>(systemName, slot, paramNameList);
}

TolmHvResult TOLMHVGetBdParamProp(const char *systemName, uint16_t slot, const char *paramName, const char *propName,
                                  void *value)
{
	return forward<Mf4410GetBdParamProp>(systemName, slot, paramName, propName, value);
}

TolmHvResult TOLMHVGetBdParam(const char *systemName, uint16_t n, const uint16_t *slots, const char *paramName,
                              void *values)
{
	return forward<Mf4410GetBdParam>(systemName, n, slots, paramName, values);
}

TolmHvResult TOLMHVSetBdParam(const char *systemName, uint16_t, const uint16_t *, const char *, const void *)
{
	// mf4410lib has no call that writes a board parameter, and the crate's arguments for
	// one are unknown, so nothing is sent rather than something a crate may misread.
	if (!system_table().find(systemName))
		return TOLMHV_SYSTEM_NOT_FOUND;
	return TOLMHV_NOT_SUPPORTED;
}

TolmHvResult TOLMHVGetCrateMap(const char *systemName, uint16_t *nrOfSlots, uint16_t **nrOfChList, char **models,
                               char **descriptions, uint16_t **serNums, uint8_t **fwMinors, uint8_t **fwMajors)
{
	// The lists are owned here until the end of the call and released on every failure.
	voltaryx::CrateMapLists lists;
	const voltaryx::CrateMapPlaces library_places{.models = models,
	                                              .descriptions = descriptions,
	                                              .serial_numbers = serNums,
	                                              .firmware_minors = fwMinors,
	                                              .firmware_majors = fwMajors};
	tolm::Composition composition;
	const auto read_crate_map = [&](Mf4410Handle handle) {
		library_places.clear();
		if (nrOfChList == nullptr)
			return static_cast<Mf4410Status>(MF4410_ERR_OUT_OF_RANGE);
		const Mf4410Status status =
		    Mf4410GetCrateMap(handle, nrOfSlots, models, descriptions, serNums, fwMinors, fwMajors);
		// Taken over whatever the status, as mf4410lib hands its lists over also when only
		// its closing cache refresh fails.
		lists.take_from(library_places);
		return status;
	};
	const TolmHvResult result = call_with_composition(systemName, composition, read_crate_map);
	if (result != TOLMHV_OK)
		return result;

	// Success of the crate map means that mf4410lib has written the slot count.
	lists.channel_counts = composition.channel_counts(*nrOfSlots);
	if (!lists.channel_counts)
		return MF4410_ERR_NO_MEMORY;
	voltaryx::CrateMapPlaces places = library_places;
	places.channel_counts = nrOfChList;
	lists.hand_to(places);
	return TOLMHV_OK;
}

TolmHvResult TOLMHVGetExecCommList(const char *systemName, uint16_t *count, char **names)
{
	return forward<Mf4410GetExecCommList>(systemName, count, names);
}

TolmHvResult TOLMHVExecComm(const char *systemName, const char *commName)
{
	return forward<Mf4410ExecComm>(systemName, commName);
}

TolmHvResult TOLMHVGetSysPropList(const char *systemName, uint16_t *count, char **names)
{
	return forward<Mf4410GetSysPropList>(systemName, count, names);
}

TolmHvResult TOLMHVGetSysPropInfo(const char *systemName, const char *propName, int32_t *mode, int32_t *typeCode)
{
	return forward<Mf4410GetSysPropInfo>(systemName, propName, mode, typeCode);
}

TolmHvResult TOLMHVGetSysProp(const char *systemName, const char *propName, void *value)
{
	return forward<Mf4410GetSysProp>(systemName, propName, value);
}

TolmHvResult TOLMHVSetSysProp(const char *systemName, const char *propName, const void *value)
{
	return forward<Mf4410SetSysProp>(systemName, propName, value);
}

} // extern "C"
