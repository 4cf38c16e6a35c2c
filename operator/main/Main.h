#ifndef VOLTARYX_MAIN_MAIN_H
#define VOLTARYX_MAIN_MAIN_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"
#include "main/WindowClasses.h"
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

namespace voltaryx::main {

class frmLogin;

/*
 * The main window: one button per crate slot, the front panel of the
 * mainframe, and the menus that connect, disconnect, open graphs and end
 * the program. It carries the one control `h` through which every window
 * reaches the crate, and polls the crate once a second while connected.
 *
 * The connect dialog (frmLogin) drives the connect step and then shows the
 * session here (showConnected); the windows this one creates come from the
 * window classes it is given and receive `h`.
 */
class Main : public forms::Form
{
	Q_OBJECT

public:
	static constexpr int kSlotCount = 16;
	static constexpr std::chrono::milliseconds kPollInterval{1000};

	/* The class of the parameter graph windows that "&Graph" opens. */
	static constexpr char kGraphClass[] = "frmGraph";

	/*
	 * Creates the window and its control; throws automation::Error when the
	 * control cannot be created. The slot buttons and "&Graph" create
	 * windows of `classes`; a class without a factory opens nothing.
	 */
	explicit Main(WindowClasses classes);
	~Main() override;

	/* "Mon" followed by the slot number. */
	static QString PanelTag(int slot);

	/* The control, created with the window and handed to every window it creates. */
	forms::PowerSupply h;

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

	/* The handlers, public so that tests can drive them. */
	void Timer1_Timer();
	void bSlot_Click(int Index);
	void mConnect_Click();
	void mDisconnect_Click();
	void mExit_Click();
	void mGraph_Click();
	void mAbout_Click();

	/*
	 * The window while a session is open: the buttons of slots 0 to
	 * `slot_count` - 1 shown (disabled until the first poll), the crate
	 * model shown, the poll running and the menus switched to "connected".
	 */
	void showConnected(int slot_count, const QString &crate_model);
	/*
	 * Steps 1 to 4 of the disconnect sequence: every slot button hidden and
	 * disabled, every lamp and switch off, the firmware release cleared, the
	 * crate model hidden and the poll stopped. The menus are left as they
	 * are: they say "disconnected" only once the control has disconnected.
	 */
	void showDisconnected();

	/*
	 * Runs a handler that calls the control. A failure stops the poll and
	 * is reported in a message that says what `doing` failed; the program
	 * goes on. Returns whether the handler completed.
	 */
	bool callControl(const QString &doing, const std::function<void()> &handler);

protected:
	void Form_Load() override;
	void closeEvent(QCloseEvent *event) override;

private:
	// `doing` names the read in progress, for the message if it fails.
	void UpdateFrontPanel(QString &doing);
	void setMenus(bool connected);
	void buildFrontPanel();

	WindowClasses classes_;
	QPointer<frmLogin> login_;
};

} // namespace voltaryx::main

#endif
