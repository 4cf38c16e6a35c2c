// IHVPowerSupply: the dual interface of the control HVPowerSupply, its 22
// members in the order of its slots after those of IDispatch.
#ifndef CONTROL_SRC_IHVPOWERSUPPLY_H
#define CONTROL_SRC_IHVPOWERSUPPLY_H

#include <automation/dispatch.h>

#include "identity.h"

namespace tenvolt {

using automation::BSTR;
using automation::HRESULT;
using automation::SHORT;
using automation::VARIANT;

// Each of the three identifiers is built at compile time from its text form. CLSID_HVPowerSupply
// is what GetClassID reports and what GetClassInfo looks up.
inline constexpr automation::CLSID CLSID_HVPowerSupply = automation::make_guid(kClassIdText);
inline constexpr automation::IID IID_IHVPowerSupply = automation::make_guid(kInterfaceIdText);
inline constexpr automation::GUID LIBID_TOLM_TENVOLTLib = automation::make_guid(kTypeLibraryIdText);

// The order of these pure virtual members fixes the interface's slots. Moving or inserting one
// changes the layout that early-bound clients call through.
class IHVPowerSupply : public automation::IDispatch
{
public:
	// This order is not the order of the dispatch ids in identity.h. A property's get and put
	// share one id, and GetCrateMap has id 6 but is the fourteenth member here.
	virtual HRESULT get_ConnectionType(hvConnectionType *pVal) = 0;
	virtual HRESULT put_ConnectionType(hvConnectionType newVal) = 0;
	virtual HRESULT get_Address(VARIANT *pVal) = 0;
	virtual HRESULT put_Address(VARIANT newVal) = 0;
	virtual HRESULT get_SystemPropertyType(BSTR PropertyName, hvSystemPropertyType *pVal) = 0;
	virtual HRESULT get_SystemPropertyMode(BSTR PropertyName, hvMode *pVal) = 0;
	virtual HRESULT get_SystemPropertyValue(BSTR PropertyName, VARIANT *pVal) = 0;
	virtual HRESULT put_SystemPropertyValue(BSTR PropertyName, VARIANT newVal) = 0;
	virtual HRESULT get_Commands(VARIANT *pVal) = 0;
	virtual HRESULT Execute(BSTR Command) = 0;
	virtual HRESULT get_NumberOfSlots(SHORT *pVal) = 0;
	// ConnType and Address are VARIANTs so that a late-bound caller can leave them out and keep
	// the stored values.
	virtual HRESULT Connect(BSTR UserName, BSTR Password, VARIANT ConnType, VARIANT Address) = 0;
	virtual HRESULT Disconnect() = 0;
	virtual HRESULT GetCrateMap(VARIANT *NrOfSlots, VARIANT *NrOfChArray, VARIANT *ModelArray,
	                            VARIANT *DescriptionArray, VARIANT *SerNumArray, VARIANT *FwRelArray) = 0;
	virtual HRESULT get_CLibraryRelease(BSTR *pVal) = 0;
	// Channel is a VARIANT so that it can be left out; target_of then addresses the board instead
	// of a channel.
	virtual HRESULT get_ParameterProperty(SHORT Slot, BSTR ParameterName, BSTR PropertyName, VARIANT Channel,
	                                      VARIANT *pVal) = 0;
	virtual HRESULT get_ChannelName(SHORT Slot, SHORT Channel, BSTR *pVal) = 0;
	virtual HRESULT put_ChannelName(SHORT Slot, SHORT Channel, BSTR newVal) = 0;
	virtual HRESULT get_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT *pVal) = 0;
	virtual HRESULT put_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT newVal) = 0;
	virtual HRESULT get_SystemProperties(VARIANT *pVal) = 0;
	virtual HRESULT get_ParametersNames(SHORT Slot, VARIANT Channel, VARIANT *pVal) = 0;

protected:
	// The destructor is protected and non-virtual, so an object is never deleted through an
	// interface pointer, only by its own Release.
	~IHVPowerSupply() = default;
};

} // namespace tenvolt

#endif
