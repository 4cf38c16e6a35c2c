/*
 * Builds the R2043 panel on the table that r2043Table() returns.
 */
#include "panels/frmR2043.h"

#include "panels/R2043Table.h"

namespace voltaryx::panels {

const PanelSpec &frmR2043::table()
{
	return r2043Table();
}

frmR2043::frmR2043(forms::PowerSupply &h) : BoardPanel(h, table()) {}

} // namespace voltaryx::panels
