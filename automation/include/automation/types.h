// Fixed-width names of the automation model, so that code written against the
// automation API keeps the types it is used to.
#ifndef AUTOMATION_TYPES_H
#define AUTOMATION_TYPES_H

#include <cstdint>

namespace automation {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using FLOAT = float;
using DOUBLE = double;
using LCID = std::uint32_t;
using DISPID = std::int32_t;
using MEMBERID = DISPID;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR *;
using LPCOLESTR = const OLECHAR *;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The locale of every text conversion: US English (decimal point '.').
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_EN_US = 0x0409;

struct SIZEL {
	LONG cx;
	LONG cy;
};

struct RECTL {
	LONG left;
	LONG top;
	LONG right;
	LONG bottom;
};

} // namespace automation

#endif
