#ifndef VOLTARYX_PANELS_R4620PANEL_H
#define VOLTARYX_PANELS_R4620PANEL_H

#include "panels/BoardPanel.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"

#include <QLabel>
#include <QLineEdit>

namespace voltaryx::panels {

/*
 * What frmR4620 and frmR4620E share: the family's columns without PDwn over
 * two pages, and the text of the board's status word, BdStatus, where the
 * R4810 panel has HVMax. The two windows differ only in their channel rows
 * (12 and 9) and in the heights that follow from them.
 */
class R4620Panel : public BoardPanel
{
	Q_OBJECT

public:
	// Beside the pages.
	const ControlArray<QLineEdit> txtChName{elements<QLineEdit>("txtChName")};
	const ControlArray<QLabel> lblStatus{elements<QLabel>("lblStatus")};
	// frameMain.
	const ControlArray<widgets::LampSwitch> ledPw{elements<widgets::LampSwitch>("ledPw")};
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
	// The board: the text of its status word, in fixed colours.
	QLabel *const BdStatus{boardField<QLabel>("BdStatus")};
	QWidget *const frameMain{frame("frameMain")};
	QWidget *const frameMore{frame("frameMore")};

protected:
	/* The heights (twips) in which the two windows differ, and their rows. */
	struct Heights {
		int rows;
		int frame;       // frameMain and frameMore
		int temp;        // the Temp slide
		int statusGroup; // top of the board status group below the rows
		int client;
	};

	/* The table of a window of these heights. */
	static PanelSpec makeTable(const Heights &heights);

	R4620Panel(forms::PowerSupply &h, const PanelSpec &spec);
};

} // namespace voltaryx::panels

#endif
