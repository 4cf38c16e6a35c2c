// Connection members: connection type, address, Connect, Disconnect and the
// wrapper's release.
#include <tolmbridge.h>

#include "HVPowerSupply.h"
#include "argument_rules.h"
#include "secret_text.h"

namespace tenvolt {

using namespace automation;

HRESULT HVPowerSupply::get_ConnectionType(hvConnectionType *pVal)
{
	if (!pVal)
		return E_POINTER;
	*pVal = static_cast<hvConnectionType>(m_ConnectionType);
	return S_OK;
}

HRESULT HVPowerSupply::put_ConnectionType(hvConnectionType newVal)
{
	if (newVal < hvTCPIP || newVal > hvKORBUS)
		return E_INVALIDARG;
	m_ConnectionType = static_cast<std::int16_t>(newVal);
	return S_OK;
}

HRESULT HVPowerSupply::get_Address(VARIANT *pVal)
{
	if (!pVal)
		return E_POINTER;
	VariantInit(pVal);
	return VariantCopy(pVal, &m_Address.ref());
}

HRESULT HVPowerSupply::put_Address(VARIANT newVal)
{
	if (!address_kind_accepted(m_ConnectionType, newVal.vt))
		return E_INVALIDARG;
	return copy_variant(newVal, m_Address);
}

HRESULT HVPowerSupply::Connect(BSTR UserName, BSTR Password, VARIANT ConnType, VARIANT Address)
{
	const std::string user = latin1_from_bstr(UserName);
	// Its only copy, wiped on every way out (the library wipes the login
	// request it builds from it once sent).
	const SecretText password(Password);

	if (std::optional<std::int16_t> type = connection_type_of(ConnType))
		m_ConnectionType = *type;
	else if (!is_absent_loose(ConnType))
		return E_INVALIDARG;

	if (address_kind_accepted(m_ConnectionType, Address.vt)) {
		if (HRESULT hr = copy_variant(Address, m_Address); FAILED(hr))
			return hr;
	} else if (!is_absent_loose(Address)) {
		return E_INVALIDARG;
	}

	// An address of the other family can still be stored (ConnectionType put
	// does not test it); it is refused here instead of being handed to the
	// wrapper as something it is not.
	const VARIANT &stored = m_Address.ref();
	if (!address_kind_accepted(m_ConnectionType, stored.vt))
		return E_INVALIDARG;

	std::string text_address;
	const void *address = nullptr;
	if (m_ConnectionType == hvKORBUS) {
		address = stored.vt == VT_I2 ? static_cast<const void *>(&stored.iVal) : &stored.lVal;
	} else {
		text_address = latin1_from_bstr(stored.bstrVal);
		address = text_address.c_str();
	}
	const TolmHvResult result =
	    TOLMHVInitSystem(m_SystemName.c_str(), m_ConnectionType, address, user.c_str(), password.c_str());
	return result == TOLMHV_OK ? S_OK : E_FAIL;
}

HRESULT HVPowerSupply::Disconnect()
{
	return TOLMHVDeinitSystem(m_SystemName.c_str()) == TOLMHV_OK ? S_OK : E_FAIL;
}

HRESULT HVPowerSupply::get_CLibraryRelease(BSTR *pVal)
{
	if (!pVal)
		return E_POINTER;
	const char *release = TOLMHVLibSwRel();
	BSTR text = bstr_from_latin1(release ? release : "");
	if (!text)
		return E_OUTOFMEMORY;
	*pVal = text;
	return S_OK;
}

} // namespace tenvolt
