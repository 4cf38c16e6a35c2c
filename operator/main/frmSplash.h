#ifndef VOLTARYX_MAIN_FRMSPLASH_H
#define VOLTARYX_MAIN_FRMSPLASH_H

#include "forms/Form.h"
#include "main/WindowClasses.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

#include <chrono>
#include <exception>

namespace voltaryx::main {

/*
 * What the operator is asked to do when the control cannot be created at
 * the start: register it, or, when the class registry cannot be read
 * (which regsvr refuses as well), mend the file that the failure names.
 */
QString controlCreationAdvice(const std::exception &failure);

/*
 * The start-up window: the logo, the program's title, release and
 * copyright. It hands over to the main window after 2500 ms, or at the
 * first character key or click on its frame, logo or labels, whichever
 * comes first, and closes. The main window it makes creates the window
 * classes it is given.
 */
class frmSplash : public forms::Form
{
	Q_OBJECT

public:
	static constexpr std::chrono::milliseconds kShowTime{2500};

	explicit frmSplash(WindowClasses classes);

	QFrame *Frame1;
	QLabel *imgLogo;
	QLabel *lblProductName;
	QLabel *lblVersion;
	QLabel *lblCopyright;
	QTimer Timer1;

	void Timer1_Timer();
	void Frame1_Click();
	void imgLogo_Click();
	void lblCopyright_Click();
	void lblProductName_Click();
	void lblVersion_Click();

protected:
	void Form_Load() override;
	void keyPressEvent(QKeyEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	// Shows the main window and closes the splash; only the first call acts.
	void dismiss();

	WindowClasses classes_;
	bool dismissed_ = false;
};

} // namespace voltaryx::main

#endif
