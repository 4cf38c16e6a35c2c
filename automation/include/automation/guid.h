// Globally unique identifiers: class ids, interface ids, type-library ids.
//
// The text form is the registry's: braces around 8-4-4-4-12 hexadecimal
// digits, "{4D77E5D3-5896-11D4-BE09-0050DA3660D5}". Formatting writes upper
// case; parsing accepts either case and nothing else (no missing braces, no
// blanks, no extra characters).
#ifndef AUTOMATION_GUID_H
#define AUTOMATION_GUID_H

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "automation/export.h"
#include "automation/hresult.h"
#include "automation/types.h"

namespace automation {

struct GUID {
	DWORD Data1;
	WORD Data2;
	WORD Data3;
	std::array<BYTE, 8> Data4;

	friend constexpr bool operator==(const GUID &, const GUID &) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID &;
using REFIID = const IID &;
using REFCLSID = const CLSID &;

inline constexpr GUID GUID_NULL{};

namespace detail {
constexpr int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}
} // namespace detail

// Parses "{8-4-4-4-12}". Returns no value for any other text.
constexpr std::optional<GUID> parse_guid(std::string_view text)
{
	constexpr std::string_view shape = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
	if (text.size() != shape.size())
		return std::nullopt;
	std::array<BYTE, 16> bytes{};
	std::size_t nibble = 0;
	for (std::size_t i = 0; i < shape.size(); ++i) {
		if (shape[i] != 'x') {
			if (text[i] != shape[i])
				return std::nullopt;
			continue;
		}
		const int d = detail::hex_digit(text[i]);
		if (d < 0)
			return std::nullopt;
		bytes[nibble / 2] = static_cast<BYTE>(bytes[nibble / 2] << 4 | d);
		++nibble;
	}
	GUID g{};
	g.Data1 = DWORD{bytes[0]} << 24 | DWORD{bytes[1]} << 16 | DWORD{bytes[2]} << 8 | bytes[3];
	g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
	g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
	for (std::size_t i = 0; i < 8; ++i)
		g.Data4[i] = bytes[8 + i];
	return g;
}

// A GUID constant from its text form; a malformed text in a constant
// expression does not compile.
consteval GUID make_guid(std::string_view text)
{
	const auto g = parse_guid(text);
	if (!g)
		throw "malformed GUID text";
	return *g;
}

// Formats as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters).
AUTOMATION_API std::string to_string(const GUID &guid);

// The classic forms: text to id (CO_E_CLASSSTRING for a malformed text,
// E_POINTER for a null argument) and id to text (the number of characters
// written including the terminating NUL, 0 when cchMax is below 39).
AUTOMATION_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid);
AUTOMATION_API HRESULT IIDFromString(LPCOLESTR text, IID *iid);
AUTOMATION_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);

} // namespace automation

#endif
