/*
 * Shows the start-up window and hands control to the main window. The constructor builds a framed
 * layout, centres it on its screen and hooks clicks on the frame and its four child widgets
 * through an event filter. Form_Load fills the texts and starts a single-shot timer. The timer, a
 * character key and those clicks all end in dismiss. dismiss moves the window-class table into a
 * new Main and shows it, or reports why the control could not be created and calls forms::End,
 * then closes the splash.
 */
#include "main/frmSplash.h"

#include "forms/Failure.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"
#include "main/Main.h"
#include "main/VersionInfo.h"

#include <automation/client.h>
#include <automation/hresult.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace voltaryx::main {
namespace {

using forms::twipsRect;

constexpr int kWidth = 7200;
constexpr int kHeight = 4200;
constexpr int kMargin = 90; // the narrow edge around the frame, where a click does nothing

} // namespace

QString controlCreationAdvice(const std::exception &failure)
{
	// Only an automation::Error carrying REGDB_E_READREGDB gets the repair advice; any other
	// exception, or that type with another code, gets the registration advice.
	const auto *control = dynamic_cast<const automation::Error *>(&failure);
	if (!control || control->hr() != automation::REGDB_E_READREGDB)
		return QStringLiteral("Register TOLM_Tenvolt.so with regsvr (see the README) and start the program again.");
	// regsvr refuses a registry it cannot read: the file itself needs mending.
	QString words = QString::fromLocal8Bit(failure.what());
	// The failure's own message leads, with its first letter capitalised, so a message "abc"
	// becomes "Abc. Repair or remove that file ...".
	if (!words.isEmpty())
		words[0] = words[0].toUpper();
	return words + QStringLiteral(". Repair or remove that file and start the program again.");
}

frmSplash::frmSplash(WindowClasses classes) : classes_(std::move(classes))
{
	setObjectName(QStringLiteral("frmSplash"));
	// A plain window without a frame rather than a splash-screen window,
	// which window managers may keep from the keyboard.
	setWindowFlag(Qt::FramelessWindowHint);
	setWindowIcon(QIcon(QStringLiteral(":/voltaryx/icon.png")));

	Frame1 = new QFrame(client());
	Frame1->setFrameStyle(QFrame::Box | QFrame::Raised);
	Frame1->setLineWidth(1);
	Frame1->setMidLineWidth(1);
	// Inset by kMargin on every side, so the frame is 7020 by 4020 units; the margin belongs to
	// the client area, which has no filter, so a click there is ignored.
	Frame1->setGeometry(twipsRect(kMargin, kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin));

	imgLogo = new QLabel(Frame1);
	imgLogo->setPixmap(QPixmap(QStringLiteral(":/voltaryx/logo.png")));
	imgLogo->setScaledContents(true);
	imgLogo->setGeometry(twipsRect(240, 240, 2100, 2100));

	lblProductName = new QLabel(Frame1);
	QFont product(QStringLiteral("Tahoma"));
	product.setPointSizeF(20.25);
	product.setBold(true);
	lblProductName->setFont(product);
	lblProductName->setAlignment(Qt::AlignCenter);
	lblProductName->setGeometry(twipsRect(2520, 1140, 4320, 720));

	lblVersion = new QLabel(Frame1);
	QFont version(QStringLiteral("Arial"));
	version.setPointSizeF(12);
	version.setBold(true);
	lblVersion->setFont(version);
	lblVersion->setGeometry(twipsRect(240, 3180, 3000, 360));

	lblCopyright = new QLabel(Frame1);
	QFont small(QStringLiteral("Arial"));
	small.setPointSizeF(8.25);
	lblCopyright->setFont(small);
	lblCopyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	lblCopyright->setGeometry(twipsRect(1320, 3600, 5520, 270));

	for (QWidget *clickable :
	     {static_cast<QWidget *>(Frame1), static_cast<QWidget *>(imgLogo), static_cast<QWidget *>(lblProductName),
	      static_cast<QWidget *>(lblVersion), static_cast<QWidget *>(lblCopyright)})
		clickable->installEventFilter(this);

	Timer1.setInterval(kShowTime);
	Timer1.setSingleShot(true);
	connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);

	setFocusPolicy(Qt::StrongFocus);
	setClientSize(kWidth, kHeight);
	// Centres the window on the available area of its screen; without a screen it stays where Qt
	// places it.
	if (const QScreen *display = screen())
		move(display->availableGeometry().center() - rect().center());
}

void frmSplash::Form_Load()
{
	lblVersion->setText(QStringLiteral("Release ") + App::VersionText());
	lblProductName->setText(App::Title());
	lblCopyright->setText(App::LegalCopyright());
	Timer1.start();
}

void frmSplash::Timer1_Timer()
{
	dismiss();
}
void frmSplash::Frame1_Click()
{
	dismiss();
}
void frmSplash::imgLogo_Click()
{
	dismiss();
}
void frmSplash::lblCopyright_Click()
{
	dismiss();
}
void frmSplash::lblProductName_Click()
{
	dismiss();
}
void frmSplash::lblVersion_Click()
{
	dismiss();
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
	// Only a key that types a character dismisses, as a key-press handler sees it.
	if (!event->text().isEmpty()) {
		dismiss();
		return;
	}
	forms::Form::keyPressEvent(event);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
	// A release of any mouse button on a watched widget dismisses the splash and is consumed;
	// presses and other events go to the base filter.
	if (event->type() == QEvent::MouseButtonRelease) {
		if (watched == Frame1)
			Frame1_Click();
		else if (watched == imgLogo)
			imgLogo_Click();
		else if (watched == lblCopyright)
			lblCopyright_Click();
		else if (watched == lblProductName)
			lblProductName_Click();
		else if (watched == lblVersion)
			lblVersion_Click();
		return true;
	}
	return forms::Form::eventFilter(watched, event);
}

void frmSplash::dismiss()
{
	// The guard is needed because the timer and a click can both arrive, and classes_ has already
	// been moved out after the first call.
	if (dismissed_)
		return;
	dismissed_ = true;
	Timer1.stop();
	try {
		// The exception reported below comes from building Main.
		auto *main = new Main(std::move(classes_));
		main->Show();
	} catch (const std::exception &failure) {
		forms::ReportFailure(this,
		                     QStringLiteral("The power-supply control could not be created, so the crate cannot be "
		                                    "reached."),
		                     controlCreationAdvice(failure), failure, App::Title(), forms::MsgIcon::Critical);
		forms::End();
	}
	// Runs on both paths, after the main window is shown or after the failure is reported.
	close();
}

} // namespace voltaryx::main
