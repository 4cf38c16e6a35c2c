/*
 * Builds type libraries in memory from static descriptions and dispatches late-bound calls through
 * them. CreateTypeLibFromDesc first checks every function's parameters against its binding, then
 * builds a TypeLibImpl that owns one TypeInfoImpl per type, and all of them share the library's
 * reference count. Invoke picks a function by id and dispatch flags from a sorted member table,
 * maps positional and named arguments onto its parameters, converts them into per-call temporaries
 * and calls the binding with one pointer per parameter. LoadTypeLib opens a shared object, finds
 * its type-library resource and caches one library per description for the life of the process,
 * while the registry functions record and look up module paths under TypeLib keys by version and
 * locale.
 */
#include "automation/typelib.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "automation/bstr.h"
#include "automation/module.h"
#include "automation/registry.h"
#include "last_error.h"

namespace automation {
namespace {

// Compares case-insensitively for ASCII only: A-Z are folded by adding 32. Bytes of a are widened
// as unsigned, so Latin-1 bytes compare with their UTF-16 code units. For example "Value" matches
// u"VALUE", but an accented letter does not match its capital.
bool same_name(std::string_view a, std::u16string_view b)
{
	if (a.size() != b.size())
		return false;
	for (std::size_t i = 0; i < a.size(); ++i) {
		char16_t x = static_cast<unsigned char>(a[i]), y = b[i];
		if (x >= 'A' && x <= 'Z')
			x += 32;
		if (y >= 'A' && y <= 'Z')
			y += 32;
		if (x != y)
			return false;
	}
	return true;
}

std::u16string_view view_of(LPOLESTR name)
{
	// A null name gives an empty view, which same_name matches only against an empty name.
	return name ? std::u16string_view(name) : std::u16string_view();
}

bool is_retval(const ParamDesc &p)
{
	return p.flags & PARAMFLAG_FRETVAL;
}
bool is_optional(const ParamDesc &p)
{
	return p.flags & PARAMFLAG_FOPT;
}
bool is_put(INVOKEKIND k)
{
	return k == INVOKE_PROPERTYPUT || k == INVOKE_PROPERTYPUTREF;
}

// A VARIANT* parameter through which the bound function may write back to the caller.
constexpr VARTYPE kOutVariant = VT_BYREF | VT_VARIANT;

// Checks a declared parameter against the binding's argument kind, and retval parameters need the
// _ret kinds. VT_BOOL shares the i2 kinds because a VARIANT_BOOL is 16 bits wide. VT_USERDEFINED
// also accepts the i4 kinds because coerced_kind turns it into VT_I4. A VT_VARIANT retval may also
// bind as variant_out, and any other kind never fits.
bool kind_fits(const ParamDesc &p, ArgKind k)
{
	if (is_retval(p)) {
		switch (p.vt) {
		case VT_I2:
		case VT_BOOL: return k == ArgKind::i2_ret;
		case VT_I4: return k == ArgKind::i4_ret;
		case VT_USERDEFINED: return k == ArgKind::enumeration_ret || k == ArgKind::i4_ret;
		case VT_R4: return k == ArgKind::r4_ret;
		case VT_R8: return k == ArgKind::r8_ret;
		case VT_BSTR: return k == ArgKind::bstr_ret;
		case VT_DISPATCH: return k == ArgKind::dispatch_ret;
		case VT_VARIANT: return k == ArgKind::variant_ret || k == ArgKind::variant_out;
		default: return false;
		}
	}
	switch (p.vt) {
	case VT_I2:
	case VT_BOOL: return k == ArgKind::i2;
	case VT_I4: return k == ArgKind::i4;
	case VT_USERDEFINED: return k == ArgKind::enumeration || k == ArgKind::i4;
	case VT_R4: return k == ArgKind::r4;
	case VT_R8: return k == ArgKind::r8;
	case VT_BSTR: return k == ArgKind::bstr;
	case VT_DISPATCH: return k == ArgKind::dispatch;
	case VT_VARIANT: return k == ArgKind::variant;
	case kOutVariant: return k == ArgKind::variant_out;
	default: return false;
	}
}

// The kind an argument is converted to before the bound function sees it.
VARTYPE coerced_kind(VARTYPE vt)
{
	// For example, an enumeration parameter declared VT_USERDEFINED reaches the function as VT_I4.
	return vt == VT_USERDEFINED ? VT_I4 : vt;
}

// Enforces the rules that call relies on: a retval comes last, an optional parameter is a variant
// or out-variant, and a put has a value parameter and no retval. A bound function must also have
// one kind per declared parameter, retval included, and each kind must fit. An unbound function
// passes once its shape is valid, and Invoke answers it with E_NOTIMPL.
HRESULT check_function(const TypeDesc &type, const FuncDesc &f)
{
	// Messages read like "type T, member M: why".
	auto bad = [&](const std::string &why) {
		return detail::fail(E_INVALIDARG,
		                    "type " + std::string(type.name) + ", member " + std::string(f.name) + ": " + why);
	};
	for (std::size_t i = 0; i < f.params.size(); ++i) {
		const ParamDesc &p = f.params[i];
		if (is_retval(p) && i + 1 != f.params.size())
			return bad("the retval must be the last parameter");
		if (is_optional(p) && p.vt != VT_VARIANT && p.vt != kOutVariant)
			return bad("an optional parameter must be a variant");
	}
	const bool has_retval = !f.params.empty() && is_retval(f.params.back());
	// call places a put's value in its last parameter, so a put with no parameters has nowhere to
	// take it.
	if (is_put(f.invkind) && (has_retval || f.params.empty()))
		return bad("a put takes its new value last and returns nothing");
	if (!f.binding)
		return S_OK;
	if (f.binding->kinds.size() != f.params.size())
		return bad("the bound function has another number of parameters");
	for (std::size_t i = 0; i < f.params.size(); ++i) {
		if (!kind_fits(f.params[i], f.binding->kinds[i]))
			return bad("parameter " + std::to_string(i + 1) + " does not fit the bound function's type");
	}
	return S_OK;
}

HRESULT set_out_text(BSTR *out, std::string_view text)
{
	// A null out pointer means the caller did not ask for this text.
	if (!out)
		return S_OK;
	*out = bstr_from_latin1(text);
	return *out ? S_OK : E_OUTOFMEMORY;
}

// Every requested output is reset first, so nothing stale is left on failure. The help context is
// always 0 and the help file is always null.
HRESULT set_documentation(std::string_view name, std::string_view help, BSTR *pname, BSTR *doc, DWORD *ctx, BSTR *file)
{
	if (pname)
		*pname = nullptr;
	if (doc)
		*doc = nullptr;
	if (file)
		*file = nullptr;
	if (ctx)
		*ctx = 0;
	// If the name was allocated but the help text was not, the name is freed again so the caller
	// receives nothing to release.
	if (FAILED(set_out_text(pname, name)) || FAILED(set_out_text(doc, help))) {
		if (pname)
			SysFreeString(std::exchange(*pname, nullptr));
		return E_OUTOFMEMORY;
	}
	return S_OK;
}

class TypeLibImpl;

// A type of a library. Its references are the library's: a type keeps its
// library alive.
class TypeInfoImpl final : public ITypeInfo
{
public:
	// members_ and desc_ point into the description, so it must stay in place for as long as the
	// library lives.
	TypeInfoImpl(TypeLibImpl &lib, const TypeDesc &desc, UINT index) : lib_(lib), desc_(desc), index_(index)
	{
		members_.reserve(desc.functions.size());
		for (const FuncDesc &f : desc.functions)
			members_.push_back({f.memid, f.invkind, &f});
		// Stable, so that of two functions with one id and kind the first declared is found.
		std::stable_sort(members_.begin(), members_.end(),
		                 [](const Member &a, const Member &b) { return a.key() < b.key(); });
	}

	HRESULT QueryInterface(REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
			*ppv = static_cast<ITypeInfo *>(this);
			// The reference goes to the owning library, as every AddRef of a type does.
			AddRef();
			return S_OK;
		}
		*ppv = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override;
	ULONG Release() override;

	const TypeDesc &description() const override { return desc_; }
	HRESULT GetIDsOfNames(LPOLESTR *names, UINT cNames, MEMBERID *ids) override;
	HRESULT Invoke(void *instance, MEMBERID memid, WORD wFlags, DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep,
	               UINT *argErr) override;
	HRESULT GetDocumentation(MEMBERID memid, BSTR *name, BSTR *doc, DWORD *ctx, BSTR *file) override
	{
		// MEMBERID_NIL asks for the type itself. Otherwise the first function declared with that
		// id answers, so a get/put pair sharing one id shares the first one's name and help.
		if (memid == MEMBERID_NIL)
			return set_documentation(desc_.name, desc_.help, name, doc, ctx, file);
		for (const FuncDesc &f : desc_.functions) {
			if (f.memid == memid)
				return set_documentation(f.name, f.help, name, doc, ctx, file);
		}
		return TYPE_E_ELEMENTNOTFOUND;
	}
	HRESULT GetContainingTypeLib(ITypeLib **lib, UINT *index) override;

private:
	const FuncDesc *select(MEMBERID memid, WORD flags) const;
	HRESULT call(const FuncDesc &f, void *instance, DISPPARAMS &dp, VARIANT *result, EXCEPINFO *excep,
	             UINT *argErr) const;

	// The functions by dispatch id and kind, for the dispatcher's lookup on every call.
	struct Member {
		MEMBERID memid;
		INVOKEKIND kind;
		const FuncDesc *function;
		// The kind is widened to WORD so that this key compares with the pair that select searches
		// for.
		std::pair<MEMBERID, WORD> key() const { return {memid, kind}; }
	};

	// The library owns this type through its types_ vector, so the reference cannot dangle while
	// the type is reachable.
	TypeLibImpl &lib_;
	const TypeDesc &desc_;
	UINT index_;
	std::vector<Member> members_;
};

class TypeLibImpl final : public ITypeLib
{
public:
	explicit TypeLibImpl(const TypeLibDesc &desc) : desc_(desc)
	{
		// Each type keeps its index for GetContainingTypeLib. refs_ starts at 1, and that
		// reference goes to whoever created the library.
		for (UINT i = 0; i < desc.types.size(); ++i)
			types_.push_back(std::make_unique<TypeInfoImpl>(*this, desc.types[i], i));
	}

	HRESULT QueryInterface(REFIID riid, void **ppv) override
	{
		if (!ppv)
			return E_POINTER;
		if (riid == IID_IUnknown || riid == IID_ITypeLib) {
			*ppv = static_cast<ITypeLib *>(this);
			AddRef();
			return S_OK;
		}
		*ppv = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ++refs_; }
	ULONG Release() override
	{
		// When the last reference goes, whether it was held on the library or on any of its types,
		// the library deletes itself and with it every type.
		const ULONG n = --refs_;
		if (n == 0)
			delete this;
		return n;
	}

	const TypeLibDesc &description() const override { return desc_; }
	UINT GetTypeInfoCount() override { return static_cast<UINT>(types_.size()); }
	HRESULT GetTypeInfo(UINT index, ITypeInfo **out) override
	{
		if (!out)
			return E_POINTER;
		*out = nullptr;
		if (index >= types_.size())
			return TYPE_E_ELEMENTNOTFOUND;
		*out = types_[index].get();
		(*out)->AddRef();
		return S_OK;
	}
	HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo **out) override
	{
		if (!out)
			return E_POINTER;
		*out = nullptr;
		for (const auto &t : types_) {
			// GUID_NULL never matches, so types declared without a guid cannot be found here, and
			// the first type with the guid wins.
			if (t->description().guid == guid && guid != GUID_NULL) {
				*out = t.get();
				t->AddRef();
				return S_OK;
			}
		}
		return TYPE_E_ELEMENTNOTFOUND;
	}
	HRESULT GetDocumentation(INT index, BSTR *name, BSTR *doc, DWORD *ctx, BSTR *file) override
	{
		// Index -1 asks for the library's own documentation.
		if (index == -1)
			return set_documentation(desc_.name, desc_.help, name, doc, ctx, file);
		if (index < 0 || static_cast<std::size_t>(index) >= types_.size())
			return TYPE_E_ELEMENTNOTFOUND;
		return types_[static_cast<std::size_t>(index)]->GetDocumentation(MEMBERID_NIL, name, doc, ctx, file);
	}

private:
	// Private, so only Release can delete the library.
	~TypeLibImpl() = default;

	std::atomic<ULONG> refs_{1};
	const TypeLibDesc &desc_;
	std::vector<std::unique_ptr<TypeInfoImpl>> types_;
};

ULONG TypeInfoImpl::AddRef()
{
	// Types keep no count of their own: holding any type keeps the library and all its types
	// alive.
	return lib_.AddRef();
}
ULONG TypeInfoImpl::Release()
{
	return lib_.Release();
}

HRESULT TypeInfoImpl::GetContainingTypeLib(ITypeLib **lib, UINT *index)
{
	if (!lib)
		return E_POINTER;
	lib_.AddRef();
	*lib = &lib_;
	if (index)
		*index = index_;
	return S_OK;
}

// names[0] is the member, matched without case against the functions in declared order, and the
// first match wins. The other names are parameters, searched in every function sharing that id,
// such as both a get and a put. Each known parameter receives its zero-based position, which is
// the id call accepts for a named argument. For example, {"Item", "index"} for Item(index, retval)
// gives {memid, 0}. Unknown parameter names keep DISPID_UNKNOWN and make the result
// DISP_E_UNKNOWNNAME, while known ones are still filled.
HRESULT TypeInfoImpl::GetIDsOfNames(LPOLESTR *names, UINT cNames, MEMBERID *ids)
{
	if (!names || !ids)
		return E_INVALIDARG;
	if (cNames == 0)
		return E_INVALIDARG;
	// Presetting all ids means that an unknown member leaves every id as DISPID_UNKNOWN.
	for (UINT i = 0; i < cNames; ++i)
		ids[i] = DISPID_UNKNOWN;
	const FuncDesc *member = nullptr;
	for (const FuncDesc &f : desc_.functions) {
		if (same_name(f.name, view_of(names[0]))) {
			member = &f;
			break;
		}
	}
	if (!member)
		return DISP_E_UNKNOWNNAME;
	ids[0] = member->memid;
	HRESULT hr = S_OK;
	for (UINT i = 1; i < cNames; ++i) {
		for (const FuncDesc &f : desc_.functions) {
			if (f.memid != member->memid)
				continue;
			// The loop stops at the first match, and the id check also stops later functions with
			// the same id from overriding it.
			for (std::size_t k = 0; k < f.params.size() && ids[i] == DISPID_UNKNOWN; ++k) {
				if (!f.params[k].name.empty() && same_name(f.params[k].name, view_of(names[i])))
					ids[i] = static_cast<DISPID>(k);
			}
		}
		if (ids[i] == DISPID_UNKNOWN)
			hr = DISP_E_UNKNOWNNAME;
	}
	return hr;
}

// Binary search over members_, where lower_bound lands on the first of equal keys, which the
// stable sort made the first declared. A put flag tries put and then putref. Once either put flag
// is set, methods and gets are never considered. Otherwise a method is preferred to a property get
// when both flags are given.
const FuncDesc *TypeInfoImpl::select(MEMBERID memid, WORD flags) const
{
	auto find = [&](INVOKEKIND kind) -> const FuncDesc * {
		const std::pair<MEMBERID, WORD> key{memid, kind};
		const auto it =
		    std::lower_bound(members_.begin(), members_.end(), key,
		                     [](const Member &m, const std::pair<MEMBERID, WORD> &k) { return m.key() < k; });
		return it != members_.end() && it->key() == key ? it->function : nullptr;
	};
	const FuncDesc *f = nullptr;
	if (flags & DISPATCH_PROPERTYPUT)
		f = find(INVOKE_PROPERTYPUT);
	if (!f && (flags & DISPATCH_PROPERTYPUTREF))
		f = find(INVOKE_PROPERTYPUTREF);
	if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
		return f;
	if (flags & DISPATCH_METHOD)
		f = find(INVOKE_FUNC);
	if (!f && (flags & DISPATCH_PROPERTYGET))
		f = find(INVOKE_PROPERTYGET);
	return f;
}

bool is_missing_marker(const VARIANT &v)
{
	// A VT_ERROR holding DISP_E_PARAMNOTFOUND is the automation convention for an omitted optional
	// argument.
	return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// One element per parameter of a call, value-initialized (null, 0, VT_EMPTY):
// on the stack for the few parameters that members have, so that a call
// allocates nothing for its bookkeeping.
template <class T>
class PerParameter
{
public:
	// Up to this many elements live in stack_, and more go to a value-initialized heap array.
	static constexpr std::size_t kOnStack = 8;

	explicit PerParameter(std::size_t n) : size_(n)
	{
		if (n > kOnStack)
			heap_ = std::make_unique<T[]>(n);
		data_ = n > kOnStack ? heap_.get() : stack_.data();
	}
	// data_ may point into this object's own stack_, so a copy would point at another object's
	// storage.
	PerParameter(const PerParameter &) = delete;
	PerParameter &operator=(const PerParameter &) = delete;

	T *data() noexcept { return data_; }
	// No bounds check: the index must be below size().
	T &operator[](std::size_t i) noexcept { return data_[i]; }
	std::size_t size() const noexcept { return size_; }

private:
	std::array<T, kOnStack> stack_{};
	std::unique_ptr<T[]> heap_;
	T *data_;
	std::size_t size_;
};

// The converted arguments of one call (VT_EMPTY where none was needed),
// cleared however the call ends.
struct Temporaries {
	PerParameter<VARIANT> values;
	explicit Temporaries(std::size_t n) : values(n) {}
	Temporaries(const Temporaries &) = delete;
	Temporaries &operator=(const Temporaries &) = delete;
	// Plain kinds own nothing, while converted strings and copies made for out-variants are
	// released here, on every return path of call.
	~Temporaries()
	{
		for (std::size_t i = 0; i < values.size(); ++i) {
			if (!is_plain_kind(values[i].vt))
				VariantClear(&values[i]);
		}
	}
};

// The source is the type's name, the code is E_FAIL, and a null text becomes an empty description.
void fill_exception(EXCEPINFO *excep, std::string_view source, const char *what)
{
	if (!excep)
		return;
	*excep = EXCEPINFO{};
	excep->scode = E_FAIL;
	excep->bstrSource = bstr_from_latin1(source);
	excep->bstrDescription = bstr_from_latin1(what ? what : "");
}

// Null params means no arguments. The counts and pointers are checked before any function is
// selected.
HRESULT TypeInfoImpl::Invoke(void *instance, MEMBERID memid, WORD wFlags, DISPPARAMS *params, VARIANT *result,
                             EXCEPINFO *excep, UINT *argErr)
{
	if (!instance)
		return E_INVALIDARG;
	DISPPARAMS none{nullptr, nullptr, 0, 0};
	DISPPARAMS &dp = params ? *params : none;
	// Requiring cNamedArgs <= cArgs keeps the positional count in call from wrapping around.
	if (dp.cNamedArgs > dp.cArgs || (dp.cArgs && !dp.rgvarg) || (dp.cNamedArgs && !dp.rgdispidNamedArgs))
		return E_INVALIDARG;
	const FuncDesc *f = select(memid, wFlags);
	if (!f)
		return DISP_E_MEMBERNOTFOUND;
	if (!f->binding)
		return E_NOTIMPL;
	return call(*f, instance, dp, result, excep, argErr);
}

// rgvarg is in reverse order: positional argument i sits at rgvarg[cArgs-1-i], and named argument
// j sits at rgvarg[j]. For example, with cArgs 3 and cNamedArgs 1, the named argument is
// rgvarg[0], the first positional is rgvarg[2] and the second is rgvarg[1].
HRESULT TypeInfoImpl::call(const FuncDesc &f, void *instance, DISPPARAMS &dp, VARIANT *result, EXCEPINFO *excep,
                           UINT *argErr) const
{
	// argErr receives the rgvarg index of the offending argument, which for a named argument
	// equals its place in rgdispidNamedArgs.
	auto fault = [&](HRESULT hr, UINT index) {
		if (argErr)
			*argErr = index;
		return hr;
	};
	const bool has_retval = !f.params.empty() && is_retval(f.params.back());
	// The retval is filled by the function and never comes from the caller.
	const std::size_t nparams = f.params.size() - (has_retval ? 1 : 0);
	const bool put = is_put(f.invkind);
	// check_function guarantees a put has at least one non-retval parameter, so nparams - 1 cannot
	// wrap.
	const std::size_t positional_limit = put ? nparams - 1 : nparams;
	const UINT positional = dp.cArgs - dp.cNamedArgs;
	// A put takes its value only as the named argument DISPID_PROPERTYPUT.
	if (put && std::find(dp.rgdispidNamedArgs, dp.rgdispidNamedArgs + dp.cNamedArgs, DISPID_PROPERTYPUT) ==
	               dp.rgdispidNamedArgs + dp.cNamedArgs)
		return DISP_E_PARAMNOTFOUND;
	// For example, a put Item(index, value) has a limit of 1, so cArgs 3 with one named argument
	// gives 2 positionals and fails.
	if (positional > positional_limit)
		return DISP_E_BADPARAMCOUNT;

	// The caller's variant for each parameter, and its place in rgvarg.
	struct Given {
		VARIANT *variant;
		UINT index;
	};
	// A null variant marks a parameter that no argument reached.
	PerParameter<Given> given(nparams);
	for (UINT i = 0; i < positional; ++i) {
		const UINT index = dp.cArgs - 1 - i;
		given[i] = {&dp.rgvarg[index], index};
	}
	bool named_parameters = false;
	bool put_value = false;
	for (UINT j = 0; j < dp.cNamedArgs; ++j) {
		const DISPID id = dp.rgdispidNamedArgs[j];
		std::size_t k;
		if (id == DISPID_PROPERTYPUT) {
			// A second DISPID_PROPERTYPUT, or one sent to a function that is not a put, is
			// rejected.
			if (!put || put_value)
				return fault(DISP_E_PARAMNOTFOUND, j);
			put_value = true;
			k = nparams - 1;
		} else {
			// A named id must be a positional parameter that neither position nor an earlier name
			// has filled.
			if (id < 0 || static_cast<std::size_t>(id) >= positional_limit ||
			    given[static_cast<std::size_t>(id)].variant)
				return fault(DISP_E_PARAMNOTFOUND, j);
			named_parameters = true;
			k = static_cast<std::size_t>(id);
		}
		given[k] = {&dp.rgvarg[j], j};
	}
	// This runs only when nothing came by name. required is one past the last non-optional
	// parameter, so (a, optional b, c) needs 3 positionals. With names, gaps are caught per
	// parameter below, without an argErr for a parameter that no argument reached.
	if (!named_parameters) {
		std::size_t required = 0;
		for (std::size_t k = 0; k < positional_limit; ++k) {
			if (!is_optional(f.params[k]))
				required = k + 1;
		}
		if (positional < required)
			return DISP_E_BADPARAMCOUNT;
	}

	// One slot per parameter plus one for the retval.
	Temporaries temp(nparams + 1);
	// One pointer per declared parameter, retval included, matching the count check_function
	// required of the binding.
	PerParameter<VARIANT *> args(f.params.size());
	for (std::size_t k = 0; k < nparams; ++k) {
		const ParamDesc &p = f.params[k];
		VARIANT *const arg = given[k].variant;
		const UINT index = given[k].index;
		if (!arg || is_missing_marker(*arg)) {
			if (!is_optional(p))
				return arg ? fault(DISP_E_PARAMNOTOPTIONAL, index) : DISP_E_PARAMNOTOPTIONAL;
			// An omitted optional argument gets a fresh missing marker, whether the caller left it
			// out or passed the marker itself.
			temp.values[k].vt = VT_ERROR;
			temp.values[k].scode = DISP_E_PARAMNOTFOUND;
			args[k] = &temp.values[k];
			continue;
		}
		// A by-reference variant with a non-null pointer hands over the caller's own variant, so
		// the function's writes reach the caller.
		const bool by_reference = arg->vt == kOutVariant && arg->pvarVal;
		if (p.vt == VT_VARIANT) {
			// A VT_VARIANT parameter takes the argument as it is, of any kind, without conversion.
			args[k] = by_reference ? arg->pvarVal : arg;
			continue;
		}
		if (p.vt == kOutVariant) {
			// An argument passed by value still belongs to the caller: the callee
			// writes into a copy, which is dropped after the call.
			if (!by_reference) {
				if (const HRESULT hr = VariantCopy(&temp.values[k], arg); FAILED(hr))
					return fault(hr, index);
			}
			args[k] = by_reference ? arg->pvarVal : &temp.values[k];
			continue;
		}
		// Already of its kind: the member reads the caller's value, as it would a copy.
		if (arg->vt == coerced_kind(p.vt)) {
			args[k] = arg;
			continue;
		}
		// VariantChangeType also follows by-reference arguments. For example, a VT_BSTR "12" for a
		// VT_I4 parameter becomes 12 in the temporary.
		if (const HRESULT hr = VariantChangeType(&temp.values[k], arg, 0, coerced_kind(p.vt)); FAILED(hr))
			return fault(hr, index);
		args[k] = &temp.values[k];
	}
	VARIANT &retval = temp.values[nparams];
	if (has_retval) {
		const VARTYPE vt = f.params.back().vt;
		// The slot is preset to the kind the binding writes, and a variant retval starts empty.
		retval.vt = vt == VT_VARIANT ? VT_EMPTY : coerced_kind(vt);
		args[nparams] = &retval;
	}

	HRESULT hr;
	// C++ exceptions never leave the call: bad_alloc becomes E_OUTOFMEMORY and the others become
	// DISP_E_EXCEPTION with the exception info filled.
	try {
		hr = f.binding->call(instance, args.data());
	} catch (const std::bad_alloc &) {
		hr = E_OUTOFMEMORY;
	} catch (const std::exception &e) {
		fill_exception(excep, desc_.name, e.what());
		hr = DISP_E_EXCEPTION;
	} catch (...) {
		fill_exception(excep, desc_.name, "unknown exception");
		hr = DISP_E_EXCEPTION;
	}
	// Ownership moves to the caller, and VariantInit keeps Temporaries from freeing what was
	// moved. When the call fails or result is null, the retval is released with the temporaries.
	if (SUCCEEDED(hr) && has_retval && result) {
		*result = retval;
		VariantInit(&retval);
	}
	return hr;
}

// Loaded type libraries, one per module, kept until the process ends (their
// descriptions live in the modules, which therefore stay mapped).
struct LoadedLib {
	// desc is the identity used to find a module's library, and lib holds the cache's reference.
	const TypeLibDesc *desc;
	ITypeLib *lib;
};

std::mutex &loaded_mutex()
{
	// A function-local static is built on first use, whatever the order of static initialization
	// across files.
	static std::mutex m;
	return m;
}
std::vector<LoadedLib> &loaded()
{
	// Never destroyed: modules may still use it from their own exit-time
	// destructors, and what it holds lives until the process ends.
	static auto *const v = new std::vector<LoadedLib>;
	return *v;
}

// Lowercase hex without a prefix, for example 10 gives "a".
std::string hex(unsigned value)
{
	char text[16];
	std::snprintf(text, sizeof text, "%x", value);
	return text;
}

std::string version_key(REFGUID libid, WORD major, WORD minor)
{
	// For example, major 1 and minor 10 give "TypeLib\\<libid text>\\1.a".
	return "TypeLib\\" + to_string(libid) + "\\" + hex(major) + "." + hex(minor);
}

} // namespace

// Validation comes first, so no library is built from a partly invalid description. The
// description is referenced, not copied, and the single reference the library starts with goes to
// *out.
HRESULT CreateTypeLibFromDesc(const TypeLibDesc &desc, ITypeLib **out)
{
	if (!out)
		return E_POINTER;
	*out = nullptr;
	for (const TypeDesc &t : desc.types) {
		for (const FuncDesc &f : t.functions) {
			if (const HRESULT hr = check_function(t, f); FAILED(hr))
				return hr;
		}
	}
	auto *lib = new (std::nothrow) TypeLibImpl(desc);
	if (!lib)
		return E_OUTOFMEMORY;
	*out = lib;
	return S_OK;
}

// dlopen's link map gives the module's path, which is searched for an RT_TYPELIB resource with id
// 1. Those bytes are the library's TypeLibDesc.
HRESULT LoadTypeLib(const char *path, ITypeLib **out)
{
	if (!path || !out)
		return E_POINTER;
	*out = nullptr;
	detail::clear_last_error();
	void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
	if (!handle) {
		const char *why = dlerror();
		return detail::fail(TYPE_E_CANTLOADLIBRARY, why ? why : "cannot load " + std::string(path));
	}
	link_map *map = nullptr;
	const void *data = nullptr;
	if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map ||
	    FAILED(find_module_resource(map->l_name, RT_TYPELIB, 1, &data, nullptr))) {
		dlclose(handle);
		return detail::fail(TYPE_E_CANTLOADLIBRARY, std::string(path) + " holds no type library");
	}
	const auto *desc = static_cast<const TypeLibDesc *>(data);
	// The lock covers both the search and the insert, so two threads loading one module build a
	// single library.
	const std::lock_guard lock(loaded_mutex());
	for (const LoadedLib &l : loaded()) {
		if (l.desc == desc) {
			dlclose(handle); // the first load keeps the module mapped
			l.lib->AddRef();
			*out = l.lib;
			return S_OK;
		}
	}
	ITypeLib *lib = nullptr;
	if (const HRESULT hr = CreateTypeLibFromDesc(*desc, &lib); FAILED(hr)) {
		dlclose(handle);
		return hr;
	}
	// The handle stays open on success because the description lives in the module. The cache
	// keeps the creation reference, and AddRef gives the caller its own.
	loaded().push_back({desc, lib});
	lib->AddRef();
	*out = lib;
	return S_OK;
}

// Writes the help text as the version key's default value, then the module path under <lcid
// hex>\linux64, then FLAGS and HELPDIR. It stops at the first failure and leaves the values
// already written. Without helpDir, the path's directory is used, so "/opt/x/lib.so" gives
// "/opt/x". A path with no '/' is used whole.
HRESULT RegisterTypeLib(ITypeLib *lib, const char *fullPath, const char *helpDir)
{
	if (!lib || !fullPath || !*fullPath)
		return E_INVALIDARG;
	const TypeLibDesc &d = lib->description();
	const std::string key = version_key(d.libid, d.major, d.minor);
	const std::string path = fullPath;
	const std::string dir = helpDir ? std::string(helpDir) : path.substr(0, path.rfind('/'));
	HRESULT hr = registry::set_value(key, "", d.help);
	if (SUCCEEDED(hr))
		hr = registry::set_value(key + "\\" + hex(d.lcid) + "\\linux64", "", path);
	if (SUCCEEDED(hr))
		hr = registry::set_value(key + "\\FLAGS", "", hex(d.flags));
	if (SUCCEEDED(hr))
		hr = registry::set_value(key + "\\HELPDIR", "", dir);
	return hr;
}

// The locale is ignored, and the whole version key is deleted for every locale.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID)
{
	const std::string key = version_key(libid, major, minor);
	HRESULT hr = registry::delete_tree(key);
	if (hr == REGDB_E_KEYMISSING)
		return TYPE_E_LIBNOTREGISTERED;
	if (FAILED(hr))
		return hr;
	// The library's key and the TypeLib key go too when this leaves them empty.
	for (const std::string &parent : {"TypeLib\\" + to_string(libid), std::string("TypeLib")}) {
		std::vector<std::string> below;
		if (FAILED(registry::subkeys(parent, &below)) || !below.empty())
			break;
		hr = registry::delete_tree(parent);
	}
	return hr;
}

// A missing version key means the library is not registered. Only a module path found under some
// locale's linux64 value is loaded.
HRESULT LoadRegTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, ITypeLib **out)
{
	if (!out)
		return E_POINTER;
	*out = nullptr;
	const std::string key = version_key(libid, major, minor);
	std::vector<std::string> subkeys;
	if (const HRESULT hr = registry::subkeys(key, &subkeys); FAILED(hr))
		return hr == REGDB_E_KEYMISSING ? TYPE_E_LIBNOTREGISTERED : hr;
	// The exact locale first, then any locale the library is registered for.
	std::string path;
	if (FAILED(registry::query_value(key + "\\" + hex(lcid) + "\\linux64", "", &path))) {
		// Subkeys are tried in listed order, and ones with no linux64 value are passed over.
		for (const std::string &s : subkeys) {
			if (SUCCEEDED(registry::query_value(key + "\\" + s + "\\linux64", "", &path)))
				break;
		}
	}
	if (path.empty())
		return TYPE_E_LIBNOTREGISTERED;
	return LoadTypeLib(path.c_str(), out);
}

// Forwards to the type, answering a null type with E_INVALIDARG.
HRESULT DispGetIDsOfNames(ITypeInfo *ti, LPOLESTR *names, UINT cNames, DISPID *ids)
{
	if (!ti)
		return E_INVALIDARG;
	return ti->GetIDsOfNames(names, cNames, ids);
}

// Forwards to the type's Invoke, which validates everything else.
HRESULT DispInvoke(void *instance, ITypeInfo *ti, DISPID memid, WORD wFlags, DISPPARAMS *params, VARIANT *result,
                   EXCEPINFO *excep, UINT *argErr)
{
	if (!ti)
		return E_INVALIDARG;
	return ti->Invoke(instance, memid, wFlags, params, result, excep, argErr);
}

} // namespace automation
