/*
 * Builds the R4620 table once, with 12 rows and its own geometry, and hands it to R4620Panel.
 */
#include "panels/frmR4620.h"

namespace voltaryx::panels {

const PanelSpec &frmR4620::table()
{
	static const PanelSpec spec =
	    makeTable({.rows = 12, .frame = 3975, .temp = 3915, .statusGroup = 4140, .client = 4620});
	return spec;
}

frmR4620::frmR4620(forms::PowerSupply &h) : R4620Panel(h, table()) {}

} // namespace voltaryx::panels
