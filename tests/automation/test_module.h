// Identity and interface of the small server module the automation tests load.
#ifndef TESTS_AUTOMATION_TEST_MODULE_H
#define TESTS_AUTOMATION_TEST_MODULE_H

#include "automation/automation.h"

namespace probe {

using namespace automation;

inline constexpr CLSID CLSID_Probe = make_guid("{5A1E0C01-7B2D-4E11-9C3A-2F6B8D4E0A11}");
inline constexpr IID IID_IProbe = make_guid("{5A1E0C02-7B2D-4E11-9C3A-2F6B8D4E0A11}");
inline constexpr GUID LIBID_ProbeLib = make_guid("{5A1E0C03-7B2D-4E11-9C3A-2F6B8D4E0A11}");
inline constexpr std::string_view kProgId = "Probe.Thing.1";
inline constexpr std::string_view kVersionIndependentProgId = "Probe.Thing";

enum ProbeMode : LONG { pmOff = 0, pmOn = 1, pmAuto = 2 };

// Dispatch ids.
enum : DISPID {
	kValue = 1,    // property SHORT
	kName = 2,     // property text
	kDescribe = 3, // method (text Prefix, optional variant Suffix) -> text
	kFill = 4,     // method (optional out variants Count, Names)
	kItem = 5,     // property (SHORT Index) -> variant; put (Index, variant)
	kMode = 6,     // property ProbeMode; put refuses values outside 0..2
	kFail = 7,     // method that returns E_FAIL
	kThrow = 8,    // method that throws
	kScale = 9,    // method (DOUBLE Factor, FLOAT Offset) -> DOUBLE
};

class IProbe : public IDispatch
{
public:
	virtual HRESULT get_Value(SHORT *pVal) = 0;
	virtual HRESULT put_Value(SHORT value) = 0;
	virtual HRESULT get_Name(BSTR *pVal) = 0;
	virtual HRESULT put_Name(BSTR value) = 0;
	virtual HRESULT Describe(BSTR prefix, VARIANT suffix, BSTR *pVal) = 0;
	virtual HRESULT Fill(VARIANT *count, VARIANT *names) = 0;
	virtual HRESULT get_Item(SHORT index, VARIANT *pVal) = 0;
	virtual HRESULT put_Item(SHORT index, VARIANT value) = 0;
	virtual HRESULT get_Mode(ProbeMode *pVal) = 0;
	virtual HRESULT put_Mode(ProbeMode value) = 0;
	virtual HRESULT Fail() = 0;
	virtual HRESULT Throw() = 0;
	virtual HRESULT Scale(DOUBLE factor, FLOAT offset, DOUBLE *pVal) = 0;

protected:
	~IProbe() = default;
};

} // namespace probe

#endif
