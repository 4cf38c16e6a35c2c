// Late binding for clients: calling an object's members by dispatch id with
// C++ values, as a scripting client would.
//
//   automation::DispatchClient h = automation::DispatchClient::create(CLSID_HVPowerSupply);
//   h.call(4, {"user", "secret", LONG{0}, "127.0.0.2"});              // method
//   Variant slots, models;
//   h.call(6, {out(slots), missing, out(models)});                    // out variants, left-out optional
//   std::string model = to_string(h.get(18, {"ModelName"}));          // property get with an argument
//   h.put(13, {SHORT{3}, "V0Set", LONG{2}}, 1500.0);                  // property put
//
// A call that fails throws automation::Error carrying the HRESULT (and, for
// DISP_E_EXCEPTION, the callee's code and text); nothing else in the layer
// throws it.
#ifndef AUTOMATION_CLIENT_H
#define AUTOMATION_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "automation/dispatch.h"
#include "automation/export.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/unknown.h"
#include "automation/variant.h"

namespace automation {

// A failed automation call. what() reads like
// "Invoke of dispatch id 13 failed: E_FAIL (unspecified failure)".
class AUTOMATION_API Error : public std::runtime_error
{
public:
	Error(HRESULT hr, const std::string &context);
	HRESULT hr() const { return hr_; }

private:
	HRESULT hr_;
};

// Throws Error(hr, context) when hr is a failure; the text is copied only then.
AUTOMATION_API void check(HRESULT hr, std::string_view context);

// A left-out optional argument.
struct Missing {};
inline constexpr Missing missing{};

// An argument the callee writes into: the call passes a reference to target.
struct Out {
	Variant *target;
};
inline Out out(Variant &target)
{
	return Out{&target};
}

// One argument of a late-bound call: a value (copied into a variant), a
// left-out optional, or an out variant.
class AUTOMATION_API Arg
{
public:
	Arg(SHORT v) : value_(v) {}
	Arg(LONG v) : value_(v) {}
	Arg(FLOAT v) : value_(v) {}
	Arg(DOUBLE v) : value_(v) {}
	Arg(bool v) : value_(v) {}
	Arg(std::string_view latin1);
	Arg(const char *latin1) : Arg(std::string_view(latin1 ? latin1 : "")) {}
	Arg(std::u16string_view text);
	Arg(const Variant &v) : value_(v) {}
	Arg(Missing) : value_(Variant::missing()) {}
	Arg(Out o) : out_(o.target) {}

	// The variant that goes into DISPPARAMS (a VT_BYREF | VT_VARIANT for an
	// out argument). Valid while this Arg lives.
	VARIANT raw() const;

private:
	// Texts up to this length are held in the argument itself.
	static constexpr std::size_t kShortText = 31;

	// A short text in the layout of a BSTR (its byte length just before the
	// code units, a NUL after them). The callee borrows it as it borrows any
	// in-parameter, so a call allocates nothing for the names it passes;
	// nothing frees it.
	struct ShortText {
		std::uint32_t bytes;
		OLECHAR units[kShortText + 1];
	};

	// Keeps text in text_ when it is short enough; false when it is not.
	template <class Char>
	bool hold_short(std::basic_string_view<Char> text);

	Variant value_;
	Variant *out_ = nullptr;
	bool short_text_ = false;
	ShortText text_{};
};

// A client's reference to an object's IDispatch.
class AUTOMATION_API DispatchClient
{
public:
	DispatchClient() = default;
	explicit DispatchClient(ComPtr<IDispatch> object) : object_(std::move(object)) {}

	// Creates an object through the class loader (CoCreateInstance) and asks
	// it for IDispatch. The Error of a failure includes last_error_text().
	static DispatchClient create(REFCLSID clsid);
	// The same by "{clsid}" text or programmatic id.
	static DispatchClient create(std::string_view clsid_or_progid);

	// Property get, method call, property put. Arguments are given in their
	// declared order; the put value comes separately. Each returns the
	// callee's result (VT_EMPTY when it has none).
	Variant get(DISPID id, std::initializer_list<Arg> args = {}) const;
	Variant call(DISPID id, std::initializer_list<Arg> args = {}) const;
	void put(DISPID id, const Arg &value) const { put(id, {}, value); }
	void put(DISPID id, std::initializer_list<Arg> args, const Arg &value) const;
	// The general form: wFlags as for IDispatch::Invoke; put_value (may be
	// null) is passed as the named argument DISPID_PROPERTYPUT.
	Variant invoke(DISPID id, WORD wFlags, std::span<const Arg> args, const Arg *put_value) const;

	// The dispatch id of a member name.
	DISPID id_of(std::string_view name) const;

	IDispatch *get() const { return object_.get(); }
	explicit operator bool() const { return static_cast<bool>(object_); }

private:
	ComPtr<IDispatch> object_;
};

// Conversions of results by VariantChangeType; Error on failure.
AUTOMATION_API SHORT to_short(const Variant &v);
AUTOMATION_API LONG to_long(const Variant &v);
AUTOMATION_API FLOAT to_float(const Variant &v);
AUTOMATION_API DOUBLE to_double(const Variant &v);
AUTOMATION_API bool to_bool(const Variant &v);
// The 8-bit form of a text result.
AUTOMATION_API std::string to_string(const Variant &v);
// The elements of a one-dimensional array of texts or of 16-bit integers (or
// of variants convertible to them), from the lower bound up.
AUTOMATION_API std::vector<std::string> to_strings(const Variant &v);
AUTOMATION_API std::vector<SHORT> to_shorts(const Variant &v);

} // namespace automation

#endif
