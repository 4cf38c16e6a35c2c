/*
 * Builds the R4620E table once, with 9 rows and a smaller geometry, and hands it to R4620Panel.
 */
#include "panels/frmR4620E.h"

namespace voltaryx::panels {

const PanelSpec &frmR4620E::table()
{
	static const PanelSpec spec =
	    makeTable({.rows = 9, .frame = 3015, .temp = 3015, .statusGroup = 3180, .client = 3660});
	return spec;
}

frmR4620E::frmR4620E(forms::PowerSupply &h) : R4620Panel(h, table()) {}

} // namespace voltaryx::panels
