// The per-thread detail text behind last_error_text().
#ifndef AUTOMATION_SRC_LAST_ERROR_H
#define AUTOMATION_SRC_LAST_ERROR_H

#include <string>

#include "automation/hresult.h"

namespace automation::detail {

// Sets the detail text and returns hr, so a failure reads
// `return fail(REGDB_E_READREGDB, "...")`.
HRESULT fail(HRESULT hr, std::string text);
void clear_last_error();

} // namespace automation::detail

#endif
