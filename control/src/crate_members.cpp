// Crate map, parameter and channel-name members.
#include <tolmbridge.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <voltaryx/crate_map_lists.h>
#include <voltaryx/malloc_list.h>

#include "HVPowerSupply.h"
#include "argument_rules.h"
#include "conversions.h"

namespace tenvolt {

using namespace automation;

namespace {

using voltaryx::MallocList;

// The slot count and the six lists of one TOLMHVGetCrateMap, released together
// whatever the caller keeps of them.
struct CrateMap {
	// The slot count the library reports; GetCrateMap takes it as the length of every list in
	// `lists`, and get_NumberOfSlots returns it alone.
	std::uint16_t slots = 0;
	// Holds no buffer until read_crate_map succeeds, so a failed read leaves nothing to release.
	voltaryx::CrateMapLists lists;
};

// One TOLMHVGetCrateMap call on the named system; false for any result other than TOLMHV_OK, and
// then map.lists stays empty.
bool read_crate_map(const std::string &system, CrateMap &map)
{
	// The six receivers start null, so any list the library leaves unset reaches take_from as null
	// and is read as missing later on.
	std::uint16_t *channel_counts = nullptr;
	char *models = nullptr;
	char *descriptions = nullptr;
	std::uint16_t *serial_numbers = nullptr;
	std::uint8_t *minors = nullptr;
	std::uint8_t *majors = nullptr;
	const TolmHvResult result = TOLMHVGetCrateMap(system.c_str(), &map.slots, &channel_counts, &models, &descriptions,
	                                              &serial_numbers, &minors, &majors);
	// A failed call hands out no list.
	if (result != TOLMHV_OK)
		return false;
	// Ownership passes only on success; from here the buffers live as long as the caller's
	// CrateMap.
	map.lists.take_from({&channel_counts, &models, &descriptions, &serial_numbers, &minors, &majors});
	return true;
}

// Writes a variant of the crate map into an output that the caller gave,
// replacing what it held; an output left out is not touched. The dispatcher
// hands a by-reference argument over as the variant it refers to, but a
// reference that arrives as such is followed too.
VARIANT *present_output(VARIANT *out)
{
	// A null pointer anywhere in the reference chain ends at the check below and counts as no
	// output.
	while (out && out->vt == (VT_BYREF | VT_VARIANT))
		out = out->pvarVal;
	// An output that is null or that is_absent_loose calls absent gives nullptr, which GetCrateMap
	// takes as "not requested": nothing is built for it and it is never cleared.
	if (!out || is_absent_loose(*out))
		return nullptr;
	return out;
}

// Each unsigned 16-bit value becomes a SHORT, so values above 32767 come out negative, e.g. 40000
// gives -25536.
std::vector<SHORT> shorts_of(const std::uint16_t *values, std::uint16_t count)
{
	// The vector always has count entries, so a null list still yields n zeros and every array
	// keeps the slot count as its length.
	std::vector<SHORT> out(count);
	for (std::uint16_t i = 0; i < count && values; ++i)
		out[i] = static_cast<SHORT>(values[i]);
	return out;
}

} // namespace

// All outputs come from one crate-map read, so they describe the same moment; the lists are
// released on return whatever the outcome.
HRESULT HVPowerSupply::GetCrateMap(VARIANT *NrOfSlots, VARIANT *NrOfChArray, VARIANT *ModelArray,
                                   VARIANT *DescriptionArray, VARIANT *SerNumArray, VARIANT *FwRelArray)
{
	CrateMap map;
	if (!read_crate_map(m_SystemName, map))
		return E_FAIL;
	const std::uint16_t n = map.slots;
	const voltaryx::CrateMapLists &lists = map.lists;

	// Every output is built before any is written, so that a failure leaves
	// all of them as they were.
	std::array<Variant, 6> built;
	// Each output is resolved once; a null entry is neither built nor written below.
	std::array<VARIANT *, 6> outputs = {present_output(NrOfSlots),   present_output(NrOfChArray),
	                                    present_output(ModelArray),  present_output(DescriptionArray),
	                                    present_output(SerNumArray), present_output(FwRelArray)};
	// Once a build fails, the SUCCEEDED(hr) tests skip every later build.
	HRESULT hr = S_OK;
	if (outputs[0])
		built[0] = Variant(static_cast<SHORT>(n));
	if (outputs[1] && SUCCEEDED(hr))
		hr = make_short_array(shorts_of(lists.channel_counts.get(), n), built[1].put());
	if (outputs[2] && SUCCEEDED(hr))
		hr = make_text_array(split_name_block(lists.models.get(), n), built[2].put());
	if (outputs[3] && SUCCEEDED(hr))
		hr = make_text_array(split_name_block(lists.descriptions.get(), n), built[3].put());
	if (outputs[4] && SUCCEEDED(hr))
		hr = make_short_array(shorts_of(lists.serial_numbers.get(), n), built[4].put());
	if (outputs[5] && SUCCEEDED(hr)) {
		// A firmware text per slot, e.g. major 1 and minor 5 give "1.05"; if either firmware list
		// is null, every slot keeps an empty text.
		std::vector<std::string> releases(n);
		for (std::uint16_t i = 0; i < n && lists.firmware_majors && lists.firmware_minors; ++i)
			releases[i] = firmware_release_text(lists.firmware_majors.get()[i], lists.firmware_minors.get()[i]);
		hr = make_text_array(releases, built[5].put());
	}
	if (FAILED(hr))
		return hr;

	for (std::size_t i = 0; i < outputs.size(); ++i) {
		if (!outputs[i])
			continue;
		// The previous content of each requested output is cleared before the built variant is
		// handed over by detach.
		VariantClear(outputs[i]);
		built[i].detach(outputs[i]);
	}
	return S_OK;
}

// Reads the whole crate map only for its slot count.
HRESULT HVPowerSupply::get_NumberOfSlots(SHORT *pVal)
{
	if (!pVal)
		return E_POINTER;
	CrateMap map;
	if (!read_crate_map(m_SystemName, map))
		return E_FAIL;
	*pVal = static_cast<SHORT>(map.slots);
	return S_OK;
}

// A present channel selects the channel-level property call, else the board-level one; `value`
// must have room for whatever the property writes, and any library failure becomes E_FAIL.
HRESULT HVPowerSupply::read_parameter_property(const Target &target, const std::string &parameter, const char *property,
                                               void *value) const
{
	const TolmHvResult result =
	    target.channel ? TOLMHVGetChParamProp(m_SystemName.c_str(), target.slot, *target.channel, parameter.c_str(),
	                                          property, value)
	                   : TOLMHVGetBdParamProp(m_SystemName.c_str(), target.slot, parameter.c_str(), property, value);
	return result == TOLMHV_OK ? S_OK : E_FAIL;
}

// Type and Mode are read as 32-bit codes through the same property call.
HRESULT HVPowerSupply::read_parameter_code(const Target &target, const std::string &parameter, const char *property,
                                           std::int32_t *code) const
{
	return read_parameter_property(target, parameter, property, code);
}

// The property name is checked before the target, so an unknown name is refused with E_INVALIDARG
// before the library is asked anything.
HRESULT HVPowerSupply::get_ParameterProperty(SHORT Slot, BSTR ParameterName, BSTR PropertyName, VARIANT Channel,
                                             VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	const std::optional<ParameterPropertyName> which = parse_parameter_property(bstr_view(PropertyName));
	if (!which)
		return E_INVALIDARG;
	const std::optional<Target> target = target_of(Slot, Channel);
	if (!target)
		return E_INVALIDARG;

	// Room for the longest property value, a state text; the library writes
	// 2 to 9 bytes, and the last byte stays a NUL whatever it writes.
	constexpr std::size_t kValueBytes = 80;
	// Zeroed, so a state text shorter than the buffer is always terminated.
	alignas(std::int32_t) std::array<char, kValueBytes> value{};
	if (HRESULT hr = read_parameter_property(*target, latin1_from_bstr(ParameterName), parameter_property_text(*which),
	                                         value.data());
	    FAILED(hr))
		return hr;

	std::int32_t code = 0;
	Variant result;
	switch (*which) {
	case ParameterPropertyName::Minval:
	// Minval and Maxval are single-precision values in the first 4 bytes.
	case ParameterPropertyName::Maxval: result = Variant(cell_as<float>(value.data())); break;
	// The unit is a 16-bit code; a code outside 1 to 8 yields an empty text.
	case ParameterPropertyName::Unit: result = Variant(unit_name(cell_as<std::int16_t>(value.data()))); break;
	case ParameterPropertyName::Exp: result = Variant(cell_as<SHORT>(value.data())); break;
	case ParameterPropertyName::Onstate:
	case ParameterPropertyName::Offstate:
		// Forcing the last byte keeps the string_view constructor from reading past the 80 bytes.
		value.back() = '\0';
		result = Variant(std::string_view(value.data()));
		break;
	case ParameterPropertyName::Type:
	case ParameterPropertyName::Mode:
		code = cell_as<std::int32_t>(value.data());
		// Type must lie in 0 to hvBoardStatus and Mode in 0 to hvReadWrite; a code beyond these
		// fails instead of being reported.
		if (code < 0 ||
		    code > (*which == ParameterPropertyName::Type ? std::int32_t{hvBoardStatus} : std::int32_t{hvReadWrite}))
			return E_FAIL;
		result = Variant(static_cast<SHORT>(code));
		break;
	}
	// pVal is written only once every check has passed.
	result.detach(pVal);
	return S_OK;
}

HRESULT HVPowerSupply::get_ChannelName(SHORT Slot, SHORT Channel, BSTR *pVal)
{
	if (!pVal)
		return E_POINTER;
	const std::uint16_t channel = static_cast<std::uint16_t>(Channel);
	// One 12-byte name cell for the one channel asked for.
	char names[1][12] = {};
	if (TOLMHVGetChName(m_SystemName.c_str(), static_cast<std::uint16_t>(Slot), 1, &channel, names) != TOLMHV_OK)
		return E_FAIL;
	// Terminated in place, so a name that fills the cell cannot run past it.
	names[0][11] = '\0';
	// A null text from the conversion is reported as lack of memory.
	BSTR text = bstr_from_latin1(names[0]);
	if (!text)
		return E_OUTOFMEMORY;
	*pVal = text;
	return S_OK;
}

HRESULT HVPowerSupply::put_ChannelName(SHORT Slot, SHORT Channel, BSTR newVal)
{
	// Slot and Channel are taken as unsigned, so -1 reaches the library as 65535.
	const std::uint16_t channel = static_cast<std::uint16_t>(Channel);
	const std::string name = latin1_from_bstr(newVal);
	const TolmHvResult result =
	    TOLMHVSetChName(m_SystemName.c_str(), static_cast<std::uint16_t>(Slot), 1, &channel, name.c_str());
	return result == TOLMHV_OK ? S_OK : E_FAIL;
}

// The parameter's Type is read first, since it decides how the 4-byte cell is read; a type outside
// hvNumeric to hvBoardStatus fails before the value is read.
HRESULT HVPowerSupply::get_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	const std::optional<Target> target = target_of(Slot, Channel);
	if (!target)
		return E_INVALIDARG;
	const std::string parameter = latin1_from_bstr(ParameterName);
	std::int32_t type = 0;
	if (HRESULT hr = read_parameter_code(*target, parameter, "Type", &type); FAILED(hr))
		return hr;
	if (type < hvNumeric || type > hvBoardStatus)
		return E_FAIL;

	// One 4-byte value cell: a float for a numeric parameter, else an integer.
	alignas(std::int32_t) std::array<unsigned char, 4> cell{};
	// Board and channel calls each take a list of targets; here both pass a list of one.
	const TolmHvResult result =
	    target->channel
	        ? TOLMHVGetChParam(m_SystemName.c_str(), target->slot, parameter.c_str(), 1, &*target->channel, cell.data())
	        : TOLMHVGetBdParam(m_SystemName.c_str(), 1, &target->slot, parameter.c_str(), cell.data());
	if (result != TOLMHV_OK)
		return E_FAIL;

	const std::int32_t integer = cell_as<std::int32_t>(cell.data());
	Variant value;
	// Numeric parameters give a float; hvOnOff keeps only the low 16 bits as SHORT, e.g.
	// 0x00010001 gives 1; other types give the full 32 bits as LONG.
	if (type == hvNumeric)
		value = Variant(cell_as<float>(cell.data()));
	else if (type == hvOnOff)
		value = Variant(static_cast<SHORT>(integer & 0xFFFF));
	else
		value = Variant(static_cast<LONG>(integer));
	value.detach(pVal);
	return S_OK;
}

// The value is converted first, so a value with no numeric form gets E_INVALIDARG before the
// library is asked; writing then needs a Mode of hvWriteOnly or hvReadWrite and a known Type.
HRESULT HVPowerSupply::put_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT newVal)
{
	const std::optional<ValueForms> forms = value_forms_of(newVal);
	if (!forms)
		return E_INVALIDARG;
	const std::optional<Target> target = target_of(Slot, Channel);
	if (!target)
		return E_INVALIDARG;
	const std::string parameter = latin1_from_bstr(ParameterName);
	std::int32_t mode = 0;
	std::int32_t type = 0;
	if (HRESULT hr = read_parameter_code(*target, parameter, "Mode", &mode); FAILED(hr))
		return hr;
	if (HRESULT hr = read_parameter_code(*target, parameter, "Type", &type); FAILED(hr))
		return hr;
	if (mode != hvWriteOnly && mode != hvReadWrite)
		return E_FAIL;
	if (type < hvNumeric || type > hvBoardStatus)
		return E_FAIL;

	// A numeric parameter gets the single-precision form of the value, any other type its 32-bit
	// integer form.
	const void *cell = type == hvNumeric ? static_cast<const void *>(&forms->single) : &forms->integer;
	const TolmHvResult result =
	    target->channel
	        ? TOLMHVSetChParam(m_SystemName.c_str(), target->slot, parameter.c_str(), 1, &*target->channel, cell)
	        : TOLMHVSetBdParam(m_SystemName.c_str(), 1, &target->slot, parameter.c_str(), cell);
	return result == TOLMHV_OK ? S_OK : E_FAIL;
}

HRESULT HVPowerSupply::get_ParametersNames(SHORT Slot, VARIANT Channel, VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	const std::optional<Target> target = target_of(Slot, Channel);
	if (!target)
		return E_INVALIDARG;
	char *list = nullptr;
	const TolmHvResult result = target->channel
	                                ? TOLMHVGetChParamInfo(m_SystemName.c_str(), target->slot, *target->channel, &list)
	                                : TOLMHVGetBdParamInfo(m_SystemName.c_str(), target->slot, &list);
	if (result != TOLMHV_OK)
		return E_FAIL;
	// From here the list is released on every return path, including a failed make_text_array.
	const MallocList<char> owned(list);
	Variant names;
	if (HRESULT hr = make_text_array(split_param_name_list(owned.get()), names.put()); FAILED(hr))
		return hr;
	names.detach(pVal);
	return S_OK;
}

} // namespace tenvolt
