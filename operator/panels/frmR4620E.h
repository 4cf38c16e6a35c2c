#ifndef VOLTARYX_PANELS_FRMR4620E_H
#define VOLTARYX_PANELS_FRMR4620E_H

#include "panels/R4620Panel.h"

namespace voltaryx::panels {

/* The panel of an R4620E board: 9 channel rows. */
class frmR4620E : public R4620Panel
{
	Q_OBJECT

public:
	explicit frmR4620E(forms::PowerSupply &h);

	/* The panel's table. */
	static const PanelSpec &table();
};

} // namespace voltaryx::panels

#endif
