// Automation texts (BSTR).
//
// A BSTR points at the first of its UTF-16 code units; the 32-bit byte length
// sits just before it and a NUL code unit just after the last one, so a BSTR
// can be read as a NUL-terminated text but may also hold NULs. A null BSTR is
// the empty text for every function here. BSTRs are allocated and released
// only by this layer.
//
// 8-bit texts are ISO-8859-1, the system's code page: each byte is the
// character of the same number (0xB0 is the degree sign). A character without
// an 8-bit form becomes '?'; a surrogate pair counts as one character.
#ifndef AUTOMATION_BSTR_H
#define AUTOMATION_BSTR_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "automation/export.h"
#include "automation/types.h"

namespace automation {

using BSTR = OLECHAR *;

// Allocates a copy of the NUL-terminated text; null for a null text or when
// memory runs out. The caller releases it with SysFreeString.
AUTOMATION_API BSTR SysAllocString(const OLECHAR *text);
// Allocates len code units copied from text, or zero-filled when text is
// null; null when memory runs out.
AUTOMATION_API BSTR SysAllocStringLen(const OLECHAR *text, UINT len);
// Replaces *bstr by a copy of text and frees the old one. FALSE (leaving *bstr
// as it was) for a null bstr or when memory runs out.
AUTOMATION_API INT SysReAllocString(BSTR *bstr, const OLECHAR *text);
// Frees a BSTR; null is accepted.
AUTOMATION_API void SysFreeString(BSTR bstr);
// Length in code units and in bytes; 0 for null.
AUTOMATION_API UINT SysStringLen(BSTR bstr);
AUTOMATION_API UINT SysStringByteLen(BSTR bstr);

// Allocates the automation text of an 8-bit text; null only when memory runs
// out. The caller owns the result.
AUTOMATION_API BSTR bstr_from_latin1(std::string_view text);
// The 8-bit form of an automation text ('?' for a character beyond 0xFF).
AUTOMATION_API std::string latin1_from_bstr(BSTR bstr);
// The same two conversions between UTF-16 and 8-bit strings.
AUTOMATION_API std::u16string utf16_from_latin1(std::string_view text);
AUTOMATION_API std::string latin1_from_utf16(std::u16string_view text);
// The same into `out`, which has room for text.size() characters; returns the
// number written (no NUL).  For texts that must not be copied elsewhere.
AUTOMATION_API std::size_t latin1_from_utf16_into(std::u16string_view text, char *out) noexcept;

// The code units of a BSTR, without copying (empty for null).
inline std::u16string_view bstr_view(BSTR bstr)
{
	return {bstr ? bstr : u"", SysStringLen(bstr)};
}

// Owns one BSTR and frees it when destroyed. Allocation failures throw
// std::bad_alloc.
class AUTOMATION_API Bstr
{
public:
	Bstr() = default;
	explicit Bstr(std::string_view latin1);
	explicit Bstr(std::u16string_view text);
	explicit Bstr(const char16_t *text) : Bstr(std::u16string_view(text ? text : u"")) {}
	Bstr(const Bstr &other);
	Bstr(Bstr &&other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
	Bstr &operator=(Bstr other) noexcept
	{
		std::swap(b_, other.b_);
		return *this;
	}
	~Bstr() { SysFreeString(b_); }

	// Takes over b (no copy).
	static Bstr attach(BSTR b)
	{
		Bstr s;
		s.b_ = b;
		return s;
	}
	// Hands the text to the caller, who frees it.
	BSTR detach() { return std::exchange(b_, nullptr); }
	// A new copy for the caller to own (an [out] BSTR*).
	BSTR copy() const;
	// Frees the held text and returns the slot for an out parameter.
	BSTR *put()
	{
		SysFreeString(std::exchange(b_, nullptr));
		return &b_;
	}

	BSTR get() const { return b_; }
	UINT length() const { return SysStringLen(b_); }
	std::u16string_view view() const { return bstr_view(b_); }
	std::string latin1() const { return latin1_from_bstr(b_); }

	friend bool operator==(const Bstr &a, const Bstr &b) { return a.view() == b.view(); }

private:
	BSTR b_ = nullptr;
};

} // namespace automation

#endif
