// System property and command members.
#include <tolmbridge.h>

#include <array>
#include <cstring>

#include <voltaryx/malloc_list.h>

#include "HVPowerSupply.h"
#include "argument_rules.h"
#include "conversions.h"

namespace tenvolt {

using namespace automation;

namespace {

// The control's buffer for a text property: 2047 characters and the NUL,
// the limit to which the protocol library cuts a text property's value.
constexpr std::size_t kSystemTextBytes = 2048;

// Access mode and type code as TOLMHVGetSysPropInfo reports them; callers range-check the mode and
// map the code through system_property_kind.
struct SystemPropertyInfo {
	std::int32_t mode = 0;
	std::int32_t type_code = 0;
};

// True only when the library returns TOLMHV_OK.
bool read_info(const std::string &system, const std::string &property, SystemPropertyInfo &info)
{
	return TOLMHVGetSysPropInfo(system.c_str(), property.c_str(), &info.mode, &info.type_code) == TOLMHV_OK;
}

// A name list (TOLMHVGetSysPropList or TOLMHVGetExecCommList) as an array of
// texts; the list is released whatever happens.
template <class ListCall>
HRESULT names_array(const std::string &system, ListCall list_call, VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	std::uint16_t count = 0;
	char *block = nullptr;
	if (list_call(system.c_str(), &count, &block) != TOLMHV_OK)
		return E_FAIL;
	// From here the block is freed on every return, including a failed make_text_array.
	const voltaryx::MallocList<char> owned(block);
	Variant names;
	if (HRESULT hr = make_text_array(split_name_block(owned.get(), count), names.put()); FAILED(hr))
		return hr;
	// pVal is written only on success, so a failure leaves the caller's variant untouched.
	names.detach(pVal);
	return S_OK;
}

// The variant type a put must carry for each kind; any other kind value gives VT_EMPTY.
VARTYPE variant_kind_of(SystemValueKind kind)
{
	switch (kind) {
	case SystemValueKind::Text: return VT_BSTR;
	case SystemValueKind::Single: return VT_R4;
	case SystemValueKind::Int16: return VT_I2;
	case SystemValueKind::Int32: return VT_I4;
	case SystemValueKind::Boolean: return VT_BOOL;
	}
	return VT_EMPTY;
}

} // namespace

// Both name lists go through names_array and differ only in the library call.
HRESULT HVPowerSupply::get_SystemProperties(VARIANT *pVal)
{
	return names_array(m_SystemName, TOLMHVGetSysPropList, pVal);
}

HRESULT HVPowerSupply::get_Commands(VARIANT *pVal)
{
	return names_array(m_SystemName, TOLMHVGetExecCommList, pVal);
}

// The command goes as Latin-1 text; any library result other than TOLMHV_OK becomes E_FAIL.
HRESULT HVPowerSupply::Execute(BSTR Command)
{
	const std::string command = latin1_from_bstr(Command);
	return TOLMHVExecComm(m_SystemName.c_str(), command.c_str()) == TOLMHV_OK ? S_OK : E_FAIL;
}

HRESULT HVPowerSupply::get_SystemPropertyType(BSTR PropertyName, hvSystemPropertyType *pVal)
{
	if (!pVal)
		return E_POINTER;
	SystemPropertyInfo info;
	if (!read_info(m_SystemName, latin1_from_bstr(PropertyName), info))
		return E_FAIL;
	// A type code that system_property_kind does not know fails rather than yielding an undeclared
	// enum value.
	const std::optional<SystemPropertyKind> kind = system_property_kind(info.type_code);
	if (!kind)
		return E_FAIL;
	*pVal = static_cast<hvSystemPropertyType>(kind->property_type);
	return S_OK;
}

HRESULT HVPowerSupply::get_SystemPropertyMode(BSTR PropertyName, hvMode *pVal)
{
	if (!pVal)
		return E_POINTER;
	SystemPropertyInfo info;
	if (!read_info(m_SystemName, latin1_from_bstr(PropertyName), info))
		return E_FAIL;
	// Modes outside hvReadOnly to hvReadWrite fail, so the cast below only produces values in that
	// range.
	if (info.mode < hvReadOnly || info.mode > hvReadWrite)
		return E_FAIL;
	*pVal = static_cast<hvMode>(info.mode);
	return S_OK;
}

HRESULT HVPowerSupply::get_SystemPropertyValue(BSTR PropertyName, VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	const std::string property = latin1_from_bstr(PropertyName);
	SystemPropertyInfo info;
	if (!read_info(m_SystemName, property, info))
		return E_FAIL;
	// A write-only property cannot be read.
	if (info.mode != hvReadOnly && info.mode != hvReadWrite)
		return E_FAIL;
	const std::optional<SystemPropertyKind> kind = system_property_kind(info.type_code);
	if (!kind)
		return E_FAIL;

	// Numbers are read into the same buffer as texts, so a value of any size
	// that the library writes stays inside it; the last byte stays a NUL.
	alignas(8) std::array<char, kSystemTextBytes + 1> value{};
	// On a library error this returns before pVal is touched.
	if (TOLMHVGetSysProp(m_SystemName.c_str(), property.c_str(), value.data()) != TOLMHV_OK)
		return E_FAIL;

	Variant result;
	switch (kind->kind) {
	case SystemValueKind::Text:
		// Cuts the text at 2047 characters, within the library's limit for a text property.
		value[kSystemTextBytes - 1] = '\0';
		result = Variant(std::string_view(value.data()));
		break;
	// cell_as reads the buffer's first bytes; the alignas(8) on the buffer keeps them aligned for
	// float and LONG.
	case SystemValueKind::Single: result = Variant(cell_as<float>(value.data())); break;
	case SystemValueKind::Int16: result = Variant(cell_as<SHORT>(value.data())); break;
	case SystemValueKind::Int32: result = Variant(cell_as<LONG>(value.data())); break;
	// A Boolean arrives as a 32-bit integer; any nonzero value is true.
	case SystemValueKind::Boolean: result = Variant(cell_as<std::int32_t>(value.data()) != 0); break;
	}
	result.detach(pVal);
	return S_OK;
}

HRESULT HVPowerSupply::put_SystemPropertyValue(BSTR PropertyName, VARIANT newVal)
{
	const std::string property = latin1_from_bstr(PropertyName);
	SystemPropertyInfo info;
	if (!read_info(m_SystemName, property, info))
		return E_FAIL;
	// A read-only property cannot be written.
	if (info.mode != hvWriteOnly && info.mode != hvReadWrite)
		return E_FAIL;
	const std::optional<SystemPropertyKind> kind = system_property_kind(info.type_code);
	if (!kind)
		return E_FAIL;
	// No conversion is tried, so an Int32 property given a VT_I2 variant fails with E_INVALIDARG.
	if (newVal.vt != variant_kind_of(kind->kind))
		return E_INVALIDARG;

	// text and boolean live until the set call below, since value may point into either of them.
	std::string text;
	std::int32_t boolean = 0;
	const void *value = nullptr;
	switch (kind->kind) {
	case SystemValueKind::Text:
		text = latin1_from_bstr(newVal.bstrVal);
		value = text.c_str();
		break;
	case SystemValueKind::Single: value = &newVal.fltVal; break;
	case SystemValueKind::Int16: value = &newVal.iVal; break;
	case SystemValueKind::Int32: value = &newVal.lVal; break;
	case SystemValueKind::Boolean:
		// Only VARIANT_TRUE counts as true; any other boolVal is sent as 0.
		boolean = newVal.boolVal == VARIANT_TRUE ? 1 : 0;
		value = &boolean;
		break;
	}
	return TOLMHVSetSysProp(m_SystemName.c_str(), property.c_str(), value) == TOLMHV_OK ? S_OK : E_FAIL;
}

} // namespace tenvolt
