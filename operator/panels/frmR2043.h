#ifndef VOLTARYX_PANELS_FRMR2043_H
#define VOLTARYX_PANELS_FRMR2043_H

#include "panels/BoardPanel.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace voltaryx::panels {

/*
 * The panel of an R2043 board: 21 channels in three groups on one page, in
 * a fixed dialog frame. Channels 0 and 1 (the high-voltage supply, Frame2)
 * show a name, a switch and a status, channel 2 (the low-voltage supply,
 * Frame3) a name and a switch, channels 3 to 20 (the remote board, Frame1)
 * every column of the panel.
 *
 * The name boxes and switches are indexed by channel; the status labels by
 * channel for 0 and 1 and by channel - 1 from 3 on; the value columns of the
 * remote board by channel - 3, so that V0Set(k) shows and writes channel k + 3.
 */
class frmR2043 : public BoardPanel
{
	Q_OBJECT

public:
	explicit frmR2043(forms::PowerSupply &h);

	/* The panel's table. */
	static const PanelSpec &table();

	// Channels 0 to 20.
	const ControlArray<QLineEdit> txtChName{elements<QLineEdit>("txtChName")};
	const ControlArray<widgets::LampSwitch> ledPw{elements<widgets::LampSwitch>("ledPw")};
	// Channels 0, 1 and 3 to 20.
	const ControlArray<QLabel> lblStatus{elements<QLabel>("lblStatus")};
	// Channels 3 to 20.
	const ControlArray<widgets::NumericField> V0Set{elements<widgets::NumericField>("V0Set")};
	const ControlArray<widgets::NumericField> VMon{elements<widgets::NumericField>("VMon")};
	const ControlArray<widgets::NumericField> I0Set{elements<widgets::NumericField>("I0Set")};
	const ControlArray<widgets::NumericField> IMon{elements<widgets::NumericField>("IMon")};
	const ControlArray<widgets::NumericField> RmpUp{elements<widgets::NumericField>("RmpUp")};
	const ControlArray<widgets::NumericField> RmpDwn{elements<widgets::NumericField>("RmpDwn")};
	const ControlArray<widgets::NumericField> SVMax{elements<widgets::NumericField>("SVMax")};
	// The groups.
	QGroupBox *const Frame2{qobject_cast<QGroupBox *>(frame("Frame2"))};
	QGroupBox *const Frame3{qobject_cast<QGroupBox *>(frame("Frame3"))};
	QGroupBox *const Frame1{qobject_cast<QGroupBox *>(frame("Frame1"))};
};

} // namespace voltaryx::panels

#endif
