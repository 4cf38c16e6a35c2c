// A small in-process server for the automation tests: one class, Probe, with
// a dual interface served from the module's type library.
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "test_module.h"

namespace probe {
namespace {

// Count of live Probe objects, raised in the constructor and lowered in the destructor.
// DllCanUnloadNow reads it together with g_locks.
std::atomic<long> g_objects{0};
// Net LockServer count: each lock adds one and each unlock takes one away.
std::atomic<long> g_locks{0};

// The IDispatch side comes from DispatchImpl<IProbe>, built with the type library id, the
// interface id and version 1.0. IProvideClassInfo2 gives clients the coclass's type info.
class Probe final : public DispatchImpl<IProbe>, public IProvideClassInfo2
{
public:
	Probe() : DispatchImpl<IProbe>(LIBID_ProbeLib, IID_IProbe, 1, 0) { ++g_objects; }

	HRESULT QueryInterface(REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		// IUnknown, IDispatch and IProbe all resolve to the same IProbe pointer, so identity
		// comparisons through IUnknown see one address.
		if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IProbe) {
			*ppv = static_cast<IProbe *>(this);
		} else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
			*ppv = static_cast<IProvideClassInfo2 *>(this);
		} else {
			*ppv = nullptr;
			return E_NOINTERFACE;
		}
		// Each successful query hands out a new reference that the caller must release.
		AddRef();
		return S_OK;
	}
	// refs_ is a plain counter, unlike the atomic globals; the class is registered with the
	// Apartment threading model below.
	ULONG AddRef() override { return ++refs_; }
	ULONG Release() override
	{
		// The new count is saved before any deletion, because refs_ is gone once delete runs.
		const ULONG n = --refs_;
		if (n == 0)
			delete this;
		return n;
	}

	HRESULT GetClassInfo(ITypeInfo **ppTI) override
	{
		if (!ppTI)
			return E_POINTER;
		ComPtr<ITypeLib> lib;
		// The type info is fetched from the registered type library on each call, so this fails
		// until DllRegisterServer has registered the library.
		if (const HRESULT hr = LoadRegTypeLib(LIBID_ProbeLib, 1, 0, 0, lib.put()); FAILED(hr))
			return hr;
		return lib->GetTypeInfoOfGuid(CLSID_Probe, ppTI);
	}
	// Every requested GUID kind is refused with E_INVALIDARG.
	HRESULT GetGUID(DWORD, GUID *) override { return E_INVALIDARG; }

	HRESULT get_Value(SHORT *pVal) override
	{
		*pVal = value_;
		return S_OK;
	}
	HRESULT put_Value(SHORT value) override
	{
		value_ = value;
		return S_OK;
	}
	HRESULT get_Name(BSTR *pVal) override
	{
		*pVal = name_.copy();
		return S_OK;
	}
	HRESULT put_Name(BSTR value) override
	{
		name_ = Bstr(bstr_view(value));
		return S_OK;
	}
	HRESULT Describe(BSTR prefix, VARIANT suffix, BSTR *pVal) override
	{
		std::string text = latin1_from_bstr(prefix);
		// An omitted optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND and becomes
		// the literal text <missing>, so a prefix of a alone yields a<missing>.
		if (suffix.vt == VT_ERROR && suffix.scode == DISP_E_PARAMNOTFOUND) {
			text += "<missing>";
		} else {
			Variant s;
			// Any other suffix is converted to text first, so a prefix a with the number 12 gives
			// a12. A value that cannot become text fails the call with E_INVALIDARG.
			if (FAILED(VariantChangeType(s.get(), &suffix, 0, VT_BSTR)))
				return E_INVALIDARG;
			text += latin1_from_bstr(s.ref().bstrVal);
		}
		*pVal = bstr_from_latin1(text);
		return S_OK;
	}
	HRESULT Fill(VARIANT *count, VARIANT *names) override
	{
		// Both arguments are optional by-reference variants. A VT_ERROR one means the caller left
		// it out, so it is not written.
		if (count->vt != VT_ERROR) {
			// Clearing first releases whatever the caller's variant held before it is overwritten
			// with the short 2.
			VariantClear(count);
			count->vt = VT_I2;
			count->iVal = 2;
		}
		if (names->vt != VT_ERROR) {
			SafeArray a(VT_BSTR, 0, 2);
			// The second text ends in byte 0xB0, which lets callers check that 8-bit text survives
			// the conversion to wide characters.
			const std::array<Bstr, 2> texts{Bstr("Temp"), Bstr("C\xB0")};
			for (LONG i = 0; i < 2; ++i)
				SafeArrayPutElement(a.get(), &i, texts[static_cast<std::size_t>(i)].get());
			VariantClear(names);
			names->vt = VT_ARRAY | VT_BSTR;
			// detach hands the array to the variant, so the SafeArray wrapper does not destroy it
			// at scope end.
			names->parray = a.detach();
		}
		return S_OK;
	}
	HRESULT get_Item(SHORT index, VARIANT *pVal) override
	{
		// items_ has three slots, so only indexes 0 to 2 are valid and anything else, negatives
		// included, is refused.
		if (index < 0 || index >= static_cast<SHORT>(items_.size()))
			return E_INVALIDARG;
		// VariantCopy writes a copy of the stored variant into the caller's result.
		return VariantCopy(pVal, items_[static_cast<std::size_t>(index)].get());
	}
	HRESULT put_Item(SHORT index, VARIANT value) override
	{
		if (index < 0 || index >= static_cast<SHORT>(items_.size()))
			return E_INVALIDARG;
		items_[static_cast<std::size_t>(index)] = Variant(value);
		return S_OK;
	}
	HRESULT get_Mode(ProbeMode *pVal) override
	{
		*pVal = mode_;
		return S_OK;
	}
	HRESULT put_Mode(ProbeMode value) override
	{
		// Only pmOff, pmOn and pmAuto (0 to 2) are accepted, so a raw 3 passed through IDispatch
		// is refused.
		if (value < pmOff || value > pmAuto)
			return E_INVALIDARG;
		mode_ = value;
		return S_OK;
	}
	HRESULT Fail() override { return E_FAIL; }
	// The exception leaves the method, so a caller through IDispatch sees how a throwing server is
	// handled.
	HRESULT Throw() override { throw std::runtime_error("probe threw"); }
	HRESULT Scale(DOUBLE factor, FLOAT offset, DOUBLE *pVal) override
	{
		*pVal = value_ * factor + offset;
		return S_OK;
	}

private:
	// The destructor is private, so only Release can destroy a Probe.
	~Probe() { --g_objects; }

	// A new Probe starts with one reference, held by whoever called new.
	ULONG refs_ = 1;
	SHORT value_ = 7;
	Bstr name_{"probe"};
	ProbeMode mode_ = pmOff;
	std::array<Variant, 3> items_;
};

// There is one static factory instance. Its AddRef and Release return fixed numbers and never
// delete it, since g_factory lives as long as the module.
class Factory final : public IClassFactory
{
public:
	HRESULT QueryInterface(REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		if (riid == IID_IUnknown || riid == IID_IClassFactory) {
			*ppv = static_cast<IClassFactory *>(this);
			AddRef();
			return S_OK;
		}
		*ppv = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return 2; }
	ULONG Release() override { return 1; }
	HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		*ppv = nullptr;
		if (outer)
			return CLASS_E_NOAGGREGATION;
		// nothrow new turns an allocation failure into E_OUTOFMEMORY instead of letting an
		// exception cross the interface.
		auto *p = new (std::nothrow) Probe;
		if (!p)
			return E_OUTOFMEMORY;
		// The query adds the caller's reference, then Release drops the creation reference. For an
		// unsupported interface the count reaches zero, the Probe is deleted and *ppv stays null.
		const HRESULT hr = p->QueryInterface(riid, ppv);
		p->Release();
		return hr;
	}
	HRESULT LockServer(BOOL lock) override
	{
		lock ? ++g_locks : --g_locks;
		return S_OK;
	}
};

Factory g_factory;

// The parameter flag sets used in the table: plain input, the return value, optional input, and
// optional in/out.
constexpr auto kIn = PARAMFLAG_FIN;
constexpr auto kRet = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
constexpr auto kOpt = PARAMFLAG_FIN | PARAMFLAG_FOPT;
constexpr auto kOptOut = PARAMFLAG_FIN | PARAMFLAG_FOUT | PARAMFLAG_FOPT;

// Describes ProbeLib: the ProbeMode enum, the creatable Probe coclass exposing IProbe, and
// IProbe's members. Each member row gives a dispatch id, a name, an invoke kind, and parameters
// with their variant types and flags. It ends with help text and the IProbe method bound to it. A
// property's get and put rows share one dispatch id, and a put's value parameter has an empty
// name.
const TypeLibDesc kTypeLib{
    "ProbeLib",
    LIBID_ProbeLib,
    1,
    0,
    0x0409,
    "Probe 1.0 Type Library",
    0,
    {
        TypeDesc{TKIND_ENUM, "ProbeMode", GUID_NULL, "", 0, {{"pmOff", 0}, {"pmOn", 1}, {"pmAuto", 2}}},
        TypeDesc{TKIND_COCLASS, "Probe", CLSID_Probe, "Probe Class", TYPEFLAG_FCANCREATE, {}, {}, {IID_IProbe}},
        TypeDesc{TKIND_DISPATCH,
                 "IProbe",
                 IID_IProbe,
                 "IProbe Interface",
                 TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION,
                 {},
                 {
                     {kValue,
                      "Value",
                      INVOKE_PROPERTYGET,
                      {{"pVal", VT_I2, kRet}},
                      "property Value",
                      &bind<&IProbe::get_Value>},
                     {kValue, "Value", INVOKE_PROPERTYPUT, {{"", VT_I2}}, "property Value", &bind<&IProbe::put_Value>},
                     {kName,
                      "Name",
                      INVOKE_PROPERTYGET,
                      {{"pVal", VT_BSTR, kRet}},
                      "property Name",
                      &bind<&IProbe::get_Name>},
                     {kName, "Name", INVOKE_PROPERTYPUT, {{"", VT_BSTR}}, "property Name", &bind<&IProbe::put_Name>},
                     {kDescribe,
                      "Describe",
                      INVOKE_FUNC,
                      {{"Prefix", VT_BSTR}, {"Suffix", VT_VARIANT, kOpt}, {"pVal", VT_BSTR, kRet}},
                      "method Describe",
                      &bind<&IProbe::Describe>},
                     {kFill,
                      "Fill",
                      INVOKE_FUNC,
                      {{"Count", VT_BYREF | VT_VARIANT, kOptOut}, {"Names", VT_BYREF | VT_VARIANT, kOptOut}},
                      "method Fill",
                      &bind<&IProbe::Fill>},
                     {kItem,
                      "Item",
                      INVOKE_PROPERTYGET,
                      {{"Index", VT_I2}, {"pVal", VT_VARIANT, kRet}},
                      "property Item",
                      &bind<&IProbe::get_Item>},
                     {kItem,
                      "Item",
                      INVOKE_PROPERTYPUT,
                      {{"Index", VT_I2}, {"", VT_VARIANT}},
                      "property Item",
                      &bind<&IProbe::put_Item>},
                     {kMode,
                      "Mode",
                      INVOKE_PROPERTYGET,
                      {{"pVal", VT_USERDEFINED, kRet, "ProbeMode"}},
                      "property Mode",
                      &bind<&IProbe::get_Mode>},
                     {kMode,
                      "Mode",
                      INVOKE_PROPERTYPUT,
                      {{"", VT_USERDEFINED, kIn, "ProbeMode"}},
                      "property Mode",
                      &bind<&IProbe::put_Mode>},
                     {kFail, "Fail", INVOKE_FUNC, {}, "method Fail", &bind<&IProbe::Fail>},
                     {kThrow, "Throw", INVOKE_FUNC, {}, "method Throw", &bind<&IProbe::Throw>},
                     {kScale,
                      "Scale",
                      INVOKE_FUNC,
                      {{"Factor", VT_R8}, {"Offset", VT_R4}, {"pVal", VT_R8, kRet}},
                      "method Scale",
                      &bind<&IProbe::Scale>},
                 }},
    }};

// Exposes the library description as resource 1 of this module; DllRegisterServer loads the type
// library from the module's own file.
const TypeLibResource kTypeLibResource(1, kTypeLib);

std::string clsid_key()
{
	return "CLSID\\" + to_string(CLSID_Probe);
}

} // namespace
} // namespace probe

using namespace automation;

AUTOMATION_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void **ppv)
{
	if (!ppv)
		return E_POINTER;
	*ppv = nullptr;
	// Only Probe's class id is served; any other id returns CLASS_E_CLASSNOTAVAILABLE with *ppv
	// already cleared.
	if (rclsid != probe::CLSID_Probe)
		return CLASS_E_CLASSNOTAVAILABLE;
	return probe::g_factory.QueryInterface(riid, ppv);
}

AUTOMATION_MODULE_EXPORT HRESULT DllCanUnloadNow()
{
	// Unloading is allowed only when no Probe is alive and every LockServer(TRUE) has been matched
	// by a LockServer(FALSE).
	return probe::g_objects == 0 && probe::g_locks == 0 ? S_OK : S_FALSE;
}

AUTOMATION_MODULE_EXPORT HRESULT DllRegisterServer()
{
	// The module's own file path is found from the address of one of its functions and becomes the
	// InprocServer32 value.
	const std::string self = module_file_name(reinterpret_cast<const void *>(&DllRegisterServer));
	const std::string clsid = to_string(probe::CLSID_Probe);
	const std::string key = probe::clsid_key();
	const std::string prog(probe::kProgId), vprog(probe::kVersionIndependentProgId);
	// For the tests of an interrupted registration: Ctrl-C after that many values.
	const char *interrupt = std::getenv("PROBE_INTERRUPT_AFTER");
	// A value of -1 means no interruption. With PROBE_INTERRUPT_AFTER=3 the counter reaches zero
	// right after the third value is written and SIGINT is raised, leaving a partial registration.
	int values_left = interrupt ? std::atoi(interrupt) : -1;
	HRESULT hr = S_OK;
	// Writes the programmatic id and its CLSID link, the version-independent id and its CurVer,
	// then the class key with ProgID, module path and threading model. The first failure stops
	// registration.
	for (const auto &[k, name, data] : std::initializer_list<std::array<std::string, 3>>{
	         {prog, "", "Probe Class"},
	         {prog + "\\CLSID", "", clsid},
	         {vprog, "", "Probe Class"},
	         {vprog + "\\CurVer", "", prog},
	         {key, "", "Probe Class"},
	         {key + "\\ProgID", "", prog},
	         {key + "\\InprocServer32", "", self},
	         {key + "\\InprocServer32", "ThreadingModel", "Apartment"},
	     }) {
		if (FAILED(hr = registry::set_value(k, name, data)))
			return hr;
		// The values_left > 0 guard means -1 and 0 never trigger, and the signal is raised at most
		// once.
		if (values_left > 0 && --values_left == 0)
			raise(SIGINT);
	}
	ComPtr<ITypeLib> lib;
	if (FAILED(hr = LoadTypeLib(self.c_str(), lib.put())))
		return hr;
	// The type library is loaded from this module's file and registered with that path. The class
	// keys are already written even if this step fails.
	return RegisterTypeLib(lib.get(), self.c_str(), nullptr);
}

AUTOMATION_MODULE_EXPORT HRESULT DllUnregisterServer()
{
	// Each of the three trees is removed whole. One that is already missing is not an error, so
	// unregistering twice succeeds.
	for (const std::string &k :
	     {std::string(probe::kProgId), std::string(probe::kVersionIndependentProgId), probe::clsid_key()}) {
		const HRESULT hr = registry::delete_tree(k);
		if (FAILED(hr) && hr != REGDB_E_KEYMISSING)
			return hr;
	}
	const HRESULT hr = UnRegisterTypeLib(probe::LIBID_ProbeLib, 1, 0, 0x0409);
	// A type library that was never registered also counts as success.
	return hr == TYPE_E_LIBNOTREGISTERED ? S_OK : hr;
}
