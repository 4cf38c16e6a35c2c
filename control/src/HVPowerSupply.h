// HVPowerSupply: the embeddable control that carries one crate connection
// under a system name of its own and turns each member of IHVPowerSupply
// into calls of the wrapper library.
#ifndef CONTROL_SRC_HVPOWERSUPPLY_H
#define CONTROL_SRC_HVPOWERSUPPLY_H

#include <automation/control.h>
#include <automation/typelib.h>
#include <automation/variant.h>

#include <string>

#include "IHVPowerSupply.h"
#include "argument_rules.h"

namespace tenvolt {

// Besides IHVPowerSupply and IDispatch (served from the registered type
// library) the object offers the framework services that this platform
// has: the extent (IOleObject), stream persistence of the extent
// (IPersistStreamInit, IPersist), the design-time face (IViewObject) and its
// class information (IProvideClassInfo, IProvideClassInfo2).
class HVPowerSupply final : public automation::DispatchImpl<IHVPowerSupply>,
                            public automation::IOleObject,
                            public automation::IViewObject,
                            public automation::IPersistStreamInit,
                            public automation::IProvideClassInfo2
{
public:
	// A new object with one reference, for the class factory.
	HVPowerSupply();
	HVPowerSupply(const HVPowerSupply &) = delete;
	HVPowerSupply &operator=(const HVPowerSupply &) = delete;

	// IUnknown
	HRESULT QueryInterface(automation::REFIID riid, void **ppv) override;
	automation::ULONG AddRef() override;
	automation::ULONG Release() override;

	// IOleObject: the extent, in 0.01 mm.
	HRESULT SetExtent(automation::DWORD dwDrawAspect, automation::SIZEL *psizel) override;
	HRESULT GetExtent(automation::DWORD dwDrawAspect, automation::SIZEL *psizel) override;

	// IViewObject: the design-time face.
	HRESULT Draw(automation::DWORD dwDrawAspect, automation::HDC hdcDraw, const automation::RECTL *lprcBounds) override;

	// IPersistStreamInit: "_cx" and "_cy", nothing else.
	HRESULT GetClassID(automation::CLSID *pClassID) override;
	HRESULT IsDirty() override;
	HRESULT Load(automation::IStream *pStm) override;
	HRESULT Save(automation::IStream *pStm, automation::BOOL fClearDirty) override;
	HRESULT GetSizeMax(automation::ULARGE_INTEGER *pCbSize) override;
	HRESULT InitNew() override;

	// IProvideClassInfo2
	HRESULT GetClassInfo(automation::ITypeInfo **ppTI) override;
	HRESULT GetGUID(automation::DWORD dwGuidKind, automation::GUID *pGUID) override;

	// Connection members.
	HRESULT get_ConnectionType(hvConnectionType *pVal) override;
	HRESULT put_ConnectionType(hvConnectionType newVal) override;
	HRESULT get_Address(VARIANT *pVal) override;
	HRESULT put_Address(VARIANT newVal) override;
	HRESULT Connect(BSTR UserName, BSTR Password, VARIANT ConnType, VARIANT Address) override;
	HRESULT Disconnect() override;
	HRESULT get_CLibraryRelease(BSTR *pVal) override;

	// Crate map, parameter and channel-name members.
	HRESULT GetCrateMap(VARIANT *NrOfSlots, VARIANT *NrOfChArray, VARIANT *ModelArray, VARIANT *DescriptionArray,
	                    VARIANT *SerNumArray, VARIANT *FwRelArray) override;
	HRESULT get_NumberOfSlots(SHORT *pVal) override;
	HRESULT get_ParameterProperty(SHORT Slot, BSTR ParameterName, BSTR PropertyName, VARIANT Channel,
	                              VARIANT *pVal) override;
	HRESULT get_ChannelName(SHORT Slot, SHORT Channel, BSTR *pVal) override;
	HRESULT put_ChannelName(SHORT Slot, SHORT Channel, BSTR newVal) override;
	HRESULT get_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT *pVal) override;
	HRESULT put_ParameterValue(SHORT Slot, BSTR ParameterName, VARIANT Channel, VARIANT newVal) override;
	HRESULT get_ParametersNames(SHORT Slot, VARIANT Channel, VARIANT *pVal) override;

	// System property and command members.
	HRESULT get_SystemPropertyType(BSTR PropertyName, hvSystemPropertyType *pVal) override;
	HRESULT get_SystemPropertyMode(BSTR PropertyName, hvMode *pVal) override;
	HRESULT get_SystemPropertyValue(BSTR PropertyName, VARIANT *pVal) override;
	HRESULT put_SystemPropertyValue(BSTR PropertyName, VARIANT newVal) override;
	HRESULT get_Commands(VARIANT *pVal) override;
	HRESULT Execute(BSTR Command) override;
	HRESULT get_SystemProperties(VARIANT *pVal) override;

private:
	~HVPowerSupply();

	// One property of a board parameter (no channel) or a channel parameter,
	// from the protocol library's cache, into `value` (room for 80 bytes).
	HRESULT read_parameter_property(const Target &target, const std::string &parameter, const char *property,
	                                void *value) const;
	// The 32-bit "Type" or "Mode" of a parameter.
	HRESULT read_parameter_code(const Target &target, const std::string &parameter, const char *property,
	                            std::int32_t *code) const;

	automation::ULONG references_ = 1;
	automation::SIZEL extent_;
	bool dirty_ = false;
	std::int16_t m_ConnectionType = hvTCPIP;
	automation::Variant m_Address;
	std::string m_SystemName;
};

} // namespace tenvolt

#endif
