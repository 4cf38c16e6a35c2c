/*
 * Formats GUIDs as 38-character braced upper-case hex text and parses such text, given as UTF-16,
 * back into CLSIDs and IIDs.
 */
#include "automation/guid.h"

#include <cstdio>

#include "automation/bstr.h"

namespace automation {

std::string to_string(const GUID &g)
{
	// 38 characters plus the terminator.
	char text[39];
	std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
	              g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
	return text;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID *clsid)
{
	if (!text || !clsid)
		return E_POINTER;
	const auto g = parse_guid(latin1_from_utf16(text));
	if (!g)
		return CO_E_CLASSSTRING;
	*clsid = *g;
	return S_OK;
}

HRESULT IIDFromString(LPCOLESTR text, IID *iid)
{
	return CLSIDFromString(text, iid);
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
	const std::string text = to_string(guid);
	// The buffer needs 39 units including the terminator; a shorter one gives 0, and otherwise the
	// result is the count written with the terminator, 39.
	if (!buffer || cchMax < static_cast<int>(text.size()) + 1)
		return 0;
	for (std::size_t i = 0; i < text.size(); ++i)
		buffer[i] = static_cast<OLECHAR>(text[i]);
	buffer[text.size()] = 0;
	return static_cast<int>(text.size()) + 1;
}

} // namespace automation
