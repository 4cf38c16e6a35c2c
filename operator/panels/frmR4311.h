#ifndef VOLTARYX_PANELS_FRMR4311_H
#define VOLTARYX_PANELS_FRMR4311_H

#include "panels/BoardPanel.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QString>

#include <cstdint>

namespace voltaryx::panels {

/* The caption of a macro-channel graph window: "R4311 - VMon - Macro Channel 1 - Slot 4". */
QString graphCaption(const QString &parameter, std::int16_t macro_channel, std::int16_t slot);

/*
 * The panel of an R4311 board: its 14 channels as two macro channels of
 * seven, each in a frame of its own with its own two pages, a hardware limit
 * HVMax and a power-down switch PDwn per channel. The light-orange VMon and
 * IMon headings of each macro channel open the graph window of that
 * parameter and macro channel, or show it again if it is open; a graph
 * window lives on its own, also after the panel has closed.
 */
class frmR4311 : public BoardPanel
{
	Q_OBJECT

public:
	explicit frmR4311(forms::PowerSupply &h);

	/* The panel's table. */
	static const PanelSpec &table();

	// In the macro-channel frames, beside the pages; element = channel.
	const ControlArray<QLineEdit> txtChName{elements<QLineEdit>("txtChName")};
	const ControlArray<QLabel> lblStatus{elements<QLabel>("lblStatus")};
	// frameMC0Main and frameMC1Main.
	const ControlArray<widgets::LampSwitch> ledPw{elements<widgets::LampSwitch>("ledPw")};
	const ControlArray<widgets::NumericField> V0Set{elements<widgets::NumericField>("V0Set")};
	const ControlArray<widgets::NumericField> VMon{elements<widgets::NumericField>("VMon")};
	const ControlArray<widgets::NumericField> HVMax{elements<widgets::NumericField>("HVMax")};
	const ControlArray<widgets::NumericField> I0Set{elements<widgets::NumericField>("I0Set")};
	const ControlArray<widgets::NumericField> IMon{elements<widgets::NumericField>("IMon")};
	const ControlArray<widgets::NumericField> RmpUp{elements<widgets::NumericField>("RmpUp")};
	const ControlArray<widgets::NumericField> RmpDwn{elements<widgets::NumericField>("RmpDwn")};
	// frameMC0More and frameMC1More.
	const ControlArray<widgets::NumericField> V1Set{elements<widgets::NumericField>("V1Set")};
	const ControlArray<widgets::NumericField> I1Set{elements<widgets::NumericField>("I1Set")};
	const ControlArray<widgets::NumericField> SVMax{elements<widgets::NumericField>("SVMax")};
	const ControlArray<widgets::NumericField> Trip{elements<widgets::NumericField>("Trip")};
	const ControlArray<widgets::NumericField> TripInt{elements<widgets::NumericField>("TripInt")};
	const ControlArray<widgets::NumericField> TripExt{elements<widgets::NumericField>("TripExt")};
	const ControlArray<widgets::LampSwitch> POn{elements<widgets::LampSwitch>("POn")};
	const ControlArray<widgets::LampSwitch> PDwn{elements<widgets::LampSwitch>("PDwn")};

	QGroupBox *const Frame1{qobject_cast<QGroupBox *>(frame("Frame1"))};
	QGroupBox *const Frame2{qobject_cast<QGroupBox *>(frame("Frame2"))};
	QWidget *const frameMC0Main{frame("frameMC0Main")};
	QWidget *const frameMC0More{frame("frameMC0More")};
	QWidget *const frameMC1Main{frame("frameMC1Main")};
	QWidget *const frameMC1More{frame("frameMC1More")};

	// The headings that open the graph windows.
	HeadingLabel *const lblVMon0{heading("lblVMon0")};
	HeadingLabel *const lblIMon0{heading("lblIMon0")};
	HeadingLabel *const lblVMon1{heading("lblVMon1")};
	HeadingLabel *const lblIMon1{heading("lblIMon1")};

	/* The heading clicks, public so that tests can drive them. */
	void lblVMon0_Click() { ShowGraph(QStringLiteral("VMon"), 0); }
	void lblIMon0_Click() { ShowGraph(QStringLiteral("IMon"), 0); }
	void lblVMon1_Click() { ShowGraph(QStringLiteral("VMon"), 1); }
	void lblIMon1_Click() { ShowGraph(QStringLiteral("IMon"), 1); }

private:
	void ShowGraph(const QString &ParName, std::int16_t MacroChannel);

	forms::PowerSupply &h_;
};

} // namespace voltaryx::panels

#endif
