/*
 * Allocates and frees BSTR strings as one malloc block holding a 4-byte byte count, the UTF-16
 * code units and a terminating zero unit, and hands out a pointer to the first unit; every length
 * query reads the count back from just before that pointer. Around these sit conversions between
 * Latin-1 bytes and UTF-16, where each byte maps to the code unit of the same number and any unit
 * above 0xFF becomes '?'. The Bstr wrapper throws std::bad_alloc where the C-style functions
 * return null.
 */
#include "automation/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace automation {
namespace {

// The byte length is stored in the 4 bytes before the first code unit.
constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);
// Largest length in code units whose byte count and whole block still fit in 32 bits: (4294967295
// - 4 - 2) / 2 = 2147483644.
constexpr UINT kMaxLength = (std::numeric_limits<std::uint32_t>::max() - kPrefixBytes - sizeof(OLECHAR)) / 2;

unsigned char *block_of(BSTR b)
{
	return reinterpret_cast<unsigned char *>(b) - kPrefixBytes;
}

std::size_t length_of(const OLECHAR *text)
{
	std::size_t n = 0;
	while (text[n] != 0)
		++n;
	return n;
}

bool is_high_surrogate(char16_t c)
{
	return c >= 0xD800 && c <= 0xDBFF;
}
bool is_low_surrogate(char16_t c)
{
	return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR *text, UINT len)
{
	if (len > kMaxLength)
		return nullptr;
	const std::uint32_t bytes = len * static_cast<std::uint32_t>(sizeof(OLECHAR));
	auto *block = static_cast<unsigned char *>(std::malloc(kPrefixBytes + bytes + sizeof(OLECHAR)));
	if (!block)
		return nullptr;
	std::memcpy(block, &bytes, kPrefixBytes);
	auto *chars = reinterpret_cast<OLECHAR *>(block + kPrefixBytes);
	if (text)
		std::memcpy(chars, text, bytes);
	else
		std::memset(chars, 0, bytes);
	// The terminator is written even for null text, so the result can also be read as a
	// zero-terminated string.
	chars[len] = 0;
	return chars;
}

BSTR SysAllocString(const OLECHAR *text)
{
	if (!text)
		return nullptr;
	const std::size_t n = length_of(text);
	if (n > kMaxLength)
		return nullptr;
	return SysAllocStringLen(text, static_cast<UINT>(n));
}

INT SysReAllocString(BSTR *bstr, const OLECHAR *text)
{
	if (!bstr)
		return FALSE;
	// The new string is made before the old one is freed, so on failure *bstr is left as it was;
	// null text gives an empty string.
	BSTR fresh = SysAllocString(text ? text : u"");
	if (!fresh)
		return FALSE;
	SysFreeString(*bstr);
	*bstr = fresh;
	return TRUE;
}

void SysFreeString(BSTR bstr)
{
	if (bstr)
		std::free(block_of(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
	if (!bstr)
		return 0;
	std::uint32_t bytes;
	std::memcpy(&bytes, block_of(bstr), kPrefixBytes);
	return bytes;
}

UINT SysStringLen(BSTR bstr)
{
	// The byte count is halved, so a null BSTR has length 0.
	return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

std::u16string utf16_from_latin1(std::string_view text)
{
	std::u16string out(text.size(), u'\0');
	for (std::size_t i = 0; i < text.size(); ++i)
		out[i] = static_cast<unsigned char>(text[i]);
	return out;
}

std::size_t latin1_from_utf16_into(std::u16string_view text, char *out) noexcept
{
	std::size_t written = 0;
	for (std::size_t i = 0; i < text.size(); ++i) {
		const char16_t c = text[i];
		if (c <= 0xFF) {
			out[written++] = static_cast<char>(c);
			continue;
		}
		// A valid surrogate pair is one character and becomes a single '?', so é followed by a
		// surrogate pair gives "é?".
		if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
			++i;
		out[written++] = '?';
	}
	return written;
}

std::string latin1_from_utf16(std::u16string_view text)
{
	// The output is never longer than the input, since each unit gives at most one byte, so sizing
	// to text.size() and trimming afterwards is enough.
	std::string out(text.size(), '\0');
	out.resize(latin1_from_utf16_into(text, out.data()));
	return out;
}

BSTR bstr_from_latin1(std::string_view text)
{
	if (text.size() > kMaxLength)
		return nullptr;
	BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
	if (!b)
		return nullptr;
	for (std::size_t i = 0; i < text.size(); ++i)
		b[i] = static_cast<unsigned char>(text[i]);
	return b;
}

std::string latin1_from_bstr(BSTR bstr)
{
	return latin1_from_utf16(bstr_view(bstr));
}

Bstr::Bstr(std::string_view latin1) : b_(bstr_from_latin1(latin1))
{
	if (!b_)
		throw std::bad_alloc();
}

Bstr::Bstr(std::u16string_view text)
{
	if (text.size() > kMaxLength)
		throw std::bad_alloc();
	b_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
	if (!b_)
		throw std::bad_alloc();
}

Bstr::Bstr(const Bstr &other) : b_(other.copy()) {}

BSTR Bstr::copy() const
{
	if (!b_)
		return nullptr;
	BSTR c = SysAllocStringLen(b_, length());
	if (!c)
		throw std::bad_alloc();
	return c;
}

} // namespace automation
