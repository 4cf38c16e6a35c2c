// The exported TOLMHV functions: look the system name up, then call mf4410lib.

#include "tolmbridge.h"

#include "composition.h"
#include "system_table.h"
#include <voltaryx/malloc_list.h>

#include "mf4410lib.h"

#include <cstdlib>
#include <optional>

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

template <typename T>
void release_list(T **place) noexcept
{
	if (place == nullptr)
		return;
	std::free(*place);
	*place = nullptr;
}

// The caller's five crate-map list places: none from the start of the call, and released
// and none again when the call ends without handing them over.
class CrateMapPlaces
{
public:
	CrateMapPlaces(char **models, char **descriptions, uint16_t **serNums, uint8_t **fwMinors,
	               uint8_t **fwMajors) noexcept
	    : models_(models), descriptions_(descriptions), serNums_(serNums), fwMinors_(fwMinors), fwMajors_(fwMajors)
	{
		set_none(models_);
		set_none(descriptions_);
		set_none(serNums_);
		set_none(fwMinors_);
		set_none(fwMajors_);
	}

	CrateMapPlaces(const CrateMapPlaces &) = delete;
	CrateMapPlaces &operator=(const CrateMapPlaces &) = delete;

	~CrateMapPlaces()
	{
		if (handed_over_)
			return;
		release_list(models_);
		release_list(descriptions_);
		release_list(serNums_);
		release_list(fwMinors_);
		release_list(fwMajors_);
	}

	void hand_over() noexcept { handed_over_ = true; }

private:
	template <typename T>
	static void set_none(T **place) noexcept
	{
		if (place != nullptr)
			*place = nullptr;
	}

	char **models_;
	char **descriptions_;
	uint16_t **serNums_;
	uint8_t **fwMinors_;
	uint8_t **fwMajors_;
	bool handed_over_ = false;
};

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
	// mf4410lib hands its lists over also when only its closing cache refresh fails; the
	// places release them again on every failure that follows the call.
	std::optional<CrateMapPlaces> places;
	tolm::Composition composition;
	const auto read_crate_map = [&](Mf4410Handle handle) {
		places.emplace(models, descriptions, serNums, fwMinors, fwMajors);
		if (nrOfChList == nullptr)
			return static_cast<Mf4410Status>(MF4410_ERR_OUT_OF_RANGE);
		return Mf4410GetCrateMap(handle, nrOfSlots, models, descriptions, serNums, fwMinors, fwMajors);
	};
	const TolmHvResult result = call_with_composition(systemName, composition, read_crate_map);
	if (result != TOLMHV_OK)
		return result;

	// Success of the crate map means that mf4410lib has written the slot count.
	auto counts = composition.channel_counts(*nrOfSlots);
	if (!counts)
		return MF4410_ERR_NO_MEMORY;
	*nrOfChList = counts.release();
	places->hand_over();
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
