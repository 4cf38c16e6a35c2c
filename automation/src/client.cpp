/*
 * Calls members of IDispatch objects by dispatch id and turns the variants they return into C++
 * values. DispatchClient creates an object through the class loader, builds the DISPPARAMS for
 * each get, call or put from Arg values, and throws Error for any failed HRESULT, adding the
 * callee's exception text or the loader's detail where there is one. Arg keeps short texts inline,
 * so passing them allocates no BSTR. The to_* functions read a result directly when it already has
 * the wanted kind, and otherwise after VariantChangeType.
 */
#include "automation/client.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "automation/loader.h"
#include "automation/safearray.h"

namespace automation {
namespace {

std::string dispatch_context(DISPID id)
{
	return "Invoke of dispatch id " + std::to_string(id);
}

// Frees the texts of an EXCEPINFO and gives its description.
std::string take_exception(EXCEPINFO &e, HRESULT *hr)
{
	// A nonzero scode is the callee's own code and replaces DISP_E_EXCEPTION in the error; all
	// three strings are freed because the caller owns them.
	std::string text = latin1_from_bstr(e.bstrDescription);
	if (e.scode)
		*hr = e.scode;
	SysFreeString(e.bstrSource);
	SysFreeString(e.bstrDescription);
	SysFreeString(e.bstrHelpFile);
	return text;
}

Variant converted(const Variant &v, VARTYPE vt)
{
	Variant out;
	check(VariantChangeType(out.get(), &v.ref(), 0, vt), "conversion of a result");
	return out;
}

// `read` of the value of v as kind vt. A value of that kind already is read
// where it stands: its conversion would be a copy of it.
template <class Read>
auto read_as(const Variant &v, VARTYPE vt, Read read)
{
	// A value of the same kind is read in place; otherwise VariantChangeType makes a converted
	// copy, and a failed conversion throws Error.
	if (v.vt() == vt)
		return read(v.ref());
	return read(converted(v, vt).ref());
}

// Reads the elements of an array of kind element_vt (or of variants).
template <class Element, class Read>
std::vector<Element> elements(const Variant &v, VARTYPE element_vt, Read read)
{
	const VARIANT &raw = v.ref();
	SAFEARRAY *psa = nullptr;
	// An array of variants is accepted too, and each element is then converted; a by-reference
	// array is read through its pointer.
	if (raw.vt == (VT_ARRAY | element_vt) || raw.vt == (VT_ARRAY | VT_VARIANT))
		psa = raw.parray;
	else if (raw.vt == (VT_BYREF | VT_ARRAY | element_vt) || raw.vt == (VT_BYREF | VT_ARRAY | VT_VARIANT))
		psa = *raw.pparray;
	else
		throw Error(DISP_E_TYPEMISMATCH, "conversion of a result to an array");
	std::vector<Element> out;
	if (!psa)
		return out;
	LONG lower = 0, upper = -1;
	check(SafeArrayGetLBound(psa, 1, &lower), "array bounds");
	check(SafeArrayGetUBound(psa, 1, &upper), "array bounds");
	VARTYPE vt = VT_EMPTY;
	check(SafeArrayGetVartype(psa, &vt), "array kind");
	// The counter is 64-bit, so an upper bound equal to LONG's largest value ends the loop instead
	// of wrapping.
	for (std::int64_t i = lower; i <= upper; ++i) {
		const LONG index = static_cast<LONG>(i);
		Variant element;
		if (vt == VT_VARIANT) {
			check(SafeArrayGetElement(psa, &index, element.put()), "array element");
		} else {
			VARIANT *e = element.put();
			// A non-variant element is copied into the variant's value field and then tagged with
			// the array's kind, so the Variant holds the copy, for example a BSTR element.
			check(SafeArrayGetElement(psa, &index, &e->llVal), "array element");
			e->vt = vt;
		}
		// Elements of a kind other than element_vt are converted one by one, for example VT_I4
		// elements read by to_shorts.
		out.push_back(read_as(element, element_vt, read));
	}
	return out;
}

// As check, with the registry's or loader's detail of the failure.
void check_with_detail(HRESULT hr, const std::string &context)
{
	// The detail comes from the calling thread's last_error_text, which CoGetClassObject and
	// class_id_of clear first so it carries no older failure.
	if (SUCCEEDED(hr))
		return;
	const std::string detail = last_error_text();
	throw Error(hr, detail.empty() ? context : context + " (" + detail + ")");
}

} // namespace

Error::Error(HRESULT hr, const std::string &context)
    : std::runtime_error(context + " failed: " + hresult_text(hr)), hr_(hr)
{}

void check(HRESULT hr, std::string_view context)
{
	if (FAILED(hr))
		throw Error(hr, std::string(context));
}

template <class Char>
bool Arg::hold_short(std::basic_string_view<Char> text)
{
	if (text.size() > kShortText)
		return false;
	short_text_ = true;
	// Records the byte count at two per unit, so a 5-character text holds 10; the terminator after
	// the last unit lets raw() lend the units as a BSTR.
	text_.bytes = static_cast<std::uint32_t>(text.size() * sizeof(OLECHAR));
	// An 8-bit character is the code unit of the same number.
	std::transform(text.begin(), text.end(), text_.units,
	               [](Char c) { return static_cast<OLECHAR>(static_cast<std::make_unsigned_t<Char>>(c)); });
	text_.units[text.size()] = 0;
	return true;
}

Arg::Arg(std::string_view latin1)
{
	if (!hold_short(latin1))
		value_ = Variant(latin1);
}

Arg::Arg(std::u16string_view text)
{
	if (!hold_short(text))
		value_ = Variant(text);
}

VARIANT Arg::raw() const
{
	VARIANT v{}; // VT_EMPTY
	if (out_) {
		// An out argument is passed by reference to its Variant so the callee can write into it.
		v.vt = VT_BYREF | VT_VARIANT;
		v.pvarVal = out_->get();
		return v;
	}
	if (short_text_) {
		// Found from this argument on each call, so that a copy lends its own.
		v.vt = VT_BSTR;
		v.bstrVal = const_cast<BSTR>(text_.units);
		return v;
	}
	// This is a shallow copy of the VARIANT struct: what it points at stays owned by value_, which
	// must outlive the call.
	return value_.ref();
}

DispatchClient DispatchClient::create(REFCLSID clsid)
{
	ComPtr<IDispatch> object;
	check_with_detail(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.put_void()),
	                  "creation of " + to_string(clsid));
	return DispatchClient(std::move(object));
}

DispatchClient DispatchClient::create(std::string_view clsid_or_progid)
{
	CLSID clsid;
	// Accepts a braced CLSID or a programmatic id, and a failed lookup carries its registry
	// detail.
	check_with_detail(class_id_of(clsid_or_progid, &clsid), "lookup of " + std::string(clsid_or_progid));
	return create(clsid);
}

Variant DispatchClient::get(DISPID id, std::initializer_list<Arg> args) const
{
	return invoke(id, DISPATCH_PROPERTYGET, std::span(args.begin(), args.size()), nullptr);
}

Variant DispatchClient::call(DISPID id, std::initializer_list<Arg> args) const
{
	return invoke(id, DISPATCH_METHOD, std::span(args.begin(), args.size()), nullptr);
}

void DispatchClient::put(DISPID id, std::initializer_list<Arg> args, const Arg &value) const
{
	invoke(id, DISPATCH_PROPERTYPUT, std::span(args.begin(), args.size()), &value);
}

Variant DispatchClient::invoke(DISPID id, WORD wFlags, std::span<const Arg> args, const Arg *put_value) const
{
	if (!object_)
		throw Error(E_POINTER, dispatch_context(id));
	// rgvarg runs backwards: the put value (named) first, then the last argument.
	// On the stack for the few arguments a member takes.
	constexpr std::size_t kOnStack = 8;
	std::array<VARIANT, kOnStack> on_stack;
	std::vector<VARIANT> on_heap;
	const std::size_t count = args.size() + (put_value ? 1 : 0);
	if (count > kOnStack)
		on_heap.resize(count);
	VARIANT *rgvarg = count > kOnStack ? on_heap.data() : on_stack.data();
	std::size_t filled = 0;
	if (put_value)
		rgvarg[filled++] = put_value->raw();
	for (auto it = args.rbegin(); it != args.rend(); ++it)
		rgvarg[filled++] = it->raw();
	DISPID named = DISPID_PROPERTYPUT;
	// For put(id, {a, b}, v), rgvarg is [v, b, a], cArgs is 3 and cNamedArgs is 1, with the single
	// name DISPID_PROPERTYPUT; get and call pass no names.
	DISPPARAMS dp{rgvarg, put_value ? &named : nullptr, static_cast<UINT>(count), put_value ? 1u : 0u};
	Variant result; // empty, as the callee expects of an [out] variant
	EXCEPINFO excep{};
	UINT arg_err = 0;
	// The VARIANTs in rgvarg are lent, not owned: nothing clears them after the call.
	HRESULT hr = object_->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, wFlags, &dp, result.get(), &excep, &arg_err);
	if (hr == DISP_E_EXCEPTION) {
		const std::string text = take_exception(excep, &hr);
		throw Error(hr, dispatch_context(id) + (text.empty() ? "" : " (" + text + ")"));
	}
	if (FAILED(hr)) // the text is made only for a failure: calls that succeed allocate nothing for it
		throw Error(hr, dispatch_context(id));
	return result;
}

DISPID DispatchClient::id_of(std::string_view name) const
{
	if (!object_)
		throw Error(E_POINTER, "lookup of " + std::string(name));
	// The name is widened byte for byte, so only Latin-1 names are looked up as written.
	std::u16string text = utf16_from_latin1(name);
	LPOLESTR names[] = {text.data()};
	DISPID id = DISPID_UNKNOWN;
	check(object_->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), "lookup of " + std::string(name));
	return id;
}

SHORT to_short(const Variant &v)
{
	return read_as(v, VT_I2, [](const VARIANT &r) { return r.iVal; });
}
LONG to_long(const Variant &v)
{
	return read_as(v, VT_I4, [](const VARIANT &r) { return r.lVal; });
}
FLOAT to_float(const Variant &v)
{
	return read_as(v, VT_R4, [](const VARIANT &r) { return r.fltVal; });
}
DOUBLE to_double(const Variant &v)
{
	return read_as(v, VT_R8, [](const VARIANT &r) { return r.dblVal; });
}
bool to_bool(const Variant &v)
{
	return read_as(v, VT_BOOL, [](const VARIANT &r) { return r.boolVal != VARIANT_FALSE; });
}
std::string to_string(const Variant &v)
{
	return read_as(v, VT_BSTR, [](const VARIANT &r) { return latin1_from_bstr(r.bstrVal); });
}

std::vector<std::string> to_strings(const Variant &v)
{
	return elements<std::string>(v, VT_BSTR, [](const VARIANT &e) { return latin1_from_bstr(e.bstrVal); });
}

std::vector<SHORT> to_shorts(const Variant &v)
{
	return elements<SHORT>(v, VT_I2, [](const VARIANT &e) { return e.iVal; });
}

} // namespace automation
