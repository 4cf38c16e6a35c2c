#ifndef VOLTARYX_PANELS_FRMR4620_H
#define VOLTARYX_PANELS_FRMR4620_H

#include "panels/R4620Panel.h"

namespace voltaryx::panels {

/* The panel of an R4620 board: 12 channel rows. */
class frmR4620 : public R4620Panel
{
	Q_OBJECT

public:
	explicit frmR4620(forms::PowerSupply &h);

	/* The panel's table. */
	static const PanelSpec &table();
};

} // namespace voltaryx::panels

#endif
