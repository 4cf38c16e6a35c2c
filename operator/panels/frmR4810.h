/*
 * Declares the R4810 panel, whose widgets are reached through members that look them up by name.
 * The BoardPanel base receives table() and is constructed first, so every member below is
 * initialised after it, in declaration order. Each member finds its controls by the name that the
 * table gives to a column, board field or frame.
 */
#ifndef VOLTARYX_PANELS_FRMR4810_H
#define VOLTARYX_PANELS_FRMR4810_H

#include "panels/BoardPanel.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"

#include <QLineEdit>

namespace voltaryx::panels {

/*
 * The panel of the R4810 family (R4810 to R4818): 12 channel rows with every
 * column of the family over two pages, the board's HVMax (shown as read) and
 * its temperature.
 */
class frmR4810 : public BoardPanel
{
	Q_OBJECT

public:
	explicit frmR4810(forms::PowerSupply &h);

	/* The panel's table. */
	static const PanelSpec &table();

	// Beside the pages.
	const ControlArray<QLineEdit> txtChName{elements<QLineEdit>("txtChName")};
	const ControlArray<QLabel> lblStatus{elements<QLabel>("lblStatus")};
	// frameMain.
	const ControlArray<widgets::LampSwitch> ledPw{elements<widgets::LampSwitch>("ledPw")};
	// These value columns, together with ledPw, sit on the Main page, one element per channel row.
	const ControlArray<widgets::NumericField> V0Set{elements<widgets::NumericField>("V0Set")};
	const ControlArray<widgets::NumericField> VMon{elements<widgets::NumericField>("VMon")};
	const ControlArray<widgets::NumericField> I0Set{elements<widgets::NumericField>("I0Set")};
	const ControlArray<widgets::NumericField> IMon{elements<widgets::NumericField>("IMon")};
	const ControlArray<widgets::NumericField> RmpUp{elements<widgets::NumericField>("RmpUp")};
	const ControlArray<widgets::NumericField> RmpDwn{elements<widgets::NumericField>("RmpDwn")};
	// frameMore.
	const ControlArray<widgets::NumericField> V1Set{elements<widgets::NumericField>("V1Set")};
	const ControlArray<widgets::NumericField> I1Set{elements<widgets::NumericField>("I1Set")};
	const ControlArray<widgets::NumericField> SVMax{elements<widgets::NumericField>("SVMax")};
	const ControlArray<widgets::NumericField> Trip{elements<widgets::NumericField>("Trip")};
	const ControlArray<widgets::NumericField> TripInt{elements<widgets::NumericField>("TripInt")};
	const ControlArray<widgets::NumericField> TripExt{elements<widgets::NumericField>("TripExt")};
	const ControlArray<widgets::LampSwitch> POn{elements<widgets::LampSwitch>("POn")};
	// PDwn is present because the limits columns are built with pDwn = true in the table.
	const ControlArray<widgets::LampSwitch> PDwn{elements<widgets::LampSwitch>("PDwn")};
	// The board.
	widgets::NumericField *const HVMax{boardField<widgets::NumericField>("HVMax")};
	QWidget *const frameMain{frame("frameMain")};
	QWidget *const frameMore{frame("frameMore")};
};

} // namespace voltaryx::panels

#endif
