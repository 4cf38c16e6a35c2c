#ifndef VOLTARYX_MAIN_MAIN_H
#define VOLTARYX_MAIN_MAIN_H

#include "forms/Form.h"
#include "main/PowerSupply.h"
#include "widgets/LampSwitch.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <vector>

namespace voltaryx {

class frmLogin;

/*
 * The main window: one button per crate slot, the front panel of the
 * mainframe, and the menus that connect, disconnect, open graphs and end
 * the program. It carries the one control `h` through which every window
 * reaches the crate, and polls the crate once a second while connected.
 *
 * The connect dialog (frmLogin) drives the connect step and sets the
 * buttons, the model label, the poll and the menus of this window.
 */
class Main : public forms::Form
{
	Q_OBJECT

public:
	static constexpr int kSlotCount = 16;
	static constexpr std::chrono::milliseconds kPollInterval{1000};

	/* Creates the window and its control; throws automation::Error when the control cannot be created. */
	Main();
	~Main() override;

	/* The program's one main window while it exists, else nullptr. */
	static Main *instance();

	/* The board panel class serving a model code ("frmR4810" for "R4813"), or "" for none. */
	static QString panelClassOf(const QString &model_code);
	/* "Mon" followed by the slot number. */
	static QString PanelTag(int slot);

	/*
	 * Window classes that the slot buttons and "&Graph" create, by class
	 * name ("frmR4311", "frmGraph"). A class that has no factory yet is not
	 * opened: the click does nothing.
	 */
	using WindowFactory = std::function<forms::Form *()>;
	static void registerWindowClass(const QString &class_name, WindowFactory factory);

	/* The control, created with the window. */
	PowerSupply h;

	std::array<QPushButton *, kSlotCount> bSlot{};
	QGroupBox *frameFP;
	QLabel *lblSysModel;
	widgets::LampSwitch *ledVSel;
	widgets::LampSwitch *ledISel;
	widgets::LampSwitch *ledKill;
	widgets::LampSwitch *ledIlock;
	widgets::LampSwitch *ledRemEna;
	widgets::LampSwitch *ledLocEna;
	widgets::LampSwitch *swNIMTTL;
	widgets::LampSwitch *ledOVC;
	widgets::LampSwitch *ledUNV;
	widgets::LampSwitch *ledOVV;
	widgets::LampSwitch *ledChOn;
	widgets::LampSwitch *ledFanFail;
	widgets::LampSwitch *ledTemp;
	widgets::LampSwitch *ledChkPass;
	widgets::LampSwitch *ledTrip;
	widgets::LampSwitch *ledRstFlag;
	widgets::LampSwitch *ledPwrFail;
	QLabel *lblFWRel;
	QTimer Timer1;

	QMenu *mConnection;
	QAction *mConnect;
	QAction *mDisconnect;
	QAction *mDummy0;
	QAction *mExit;
	QAction *mGraph;
	QMenu *Help;
	QAction *mAbout;

	/* The connect dialog, once "&Connect" has loaded it. */
	frmLogin *loginDialog() const;

	/* The handlers, public so that the connect dialog and tests can drive them. */
	void Timer1_Timer();
	void bSlot_Click(int Index);
	void mConnect_Click();
	void mDisconnect_Click();
	void mExit_Click();
	void mGraph_Click();
	void mAbout_Click();

	/*
	 * Steps 1 to 3 of the disconnect sequence: every slot button hidden and
	 * disabled, every lamp and switch off, the firmware release cleared and
	 * the crate model hidden.
	 */
	void clearIndicators();

	/*
	 * Runs a handler that calls the control. A failure stops the poll and
	 * is reported in a message; the program goes on. Returns whether the
	 * handler completed.
	 */
	bool callControl(const std::function<void()> &handler);

protected:
	void Form_Load() override;
	void closeEvent(QCloseEvent *event) override;

private:
	void UpdateFrontPanel();
	void buildFrontPanel();
	widgets::LampSwitch *addLamp(const QString &name, const QString &caption, QRect lamp, QRect label,
	                             Qt::Alignment align);
	std::vector<widgets::LampSwitch *> lampsAndSwitches() const;

	QPointer<frmLogin> login_;
};

} // namespace voltaryx

#endif
