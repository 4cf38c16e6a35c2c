/*
 * Runs the connect dialog: a user name, a password and an address typed into four octet fields. OK
 * validates each octet, joins them into a dotted address and connects the shared PowerSupply
 * control. Only after a successful connect is the address saved and the session opened, which
 * reads the crate map and model and hands them to the main window. A failure at any stage is
 * reported and leaves the dialog open. OK, Cancel and the window's close button only hide it.
 */
#include "main/frmLogin.h"

#include "forms/Failure.h"
#include "forms/MsgBox.h"
#include "forms/SendKeys.h"
#include "forms/Settings.h"
#include "forms/Twips.h"
#include "main/Main.h"
#include "main/StartUp.h"

#include <HVPowerSupply/identity.h>

#include <QCloseEvent>

namespace voltaryx::main {
namespace {

using forms::twipsRect;

constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1200;
constexpr int kFieldLeft = 1500;
constexpr int kFieldWidth = 2880;
constexpr int kRowHeight = 315;
constexpr int kUserRow = 240;
constexpr int kPasswordRow = 660;
constexpr int kAddressRow = 1080;
constexpr int kOctetPitch = 750;
constexpr int kOctetWidth = 555;
constexpr int kButtonRow = 1620;

// Reads one key of the program's settings section, passing fallback as the value to use when none
// is stored.
QString setting(const char *key, const char *fallback)
{
	return forms::GetSetting(QString::fromLatin1(kSettingsApp), QString::fromLatin1(kSettingsSection),
	                         QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// The digits an octet field holds, without its prompt characters.
QString octetDigits(const QLineEdit &field)
{
	QString digits;
	// Every non-digit, such as the mask's blank character, is dropped; an empty field yields an
	// empty string.
	for (const QChar c : field.text()) {
		if (c.isDigit())
			digits += c;
	}
	return digits;
}

} // namespace

frmLogin::frmLogin(Main &main, forms::PowerSupply &h) : forms::Form(&main), main_(main), h_(h)
{
	setObjectName(QStringLiteral("frmLogin"));
	setWindowFlag(Qt::Dialog);
	setWindowTitle(QStringLiteral("Connect to ..."));

	// Captions and rows are paired by index, so the first label, IP Address, goes on the address
	// row below the other two.
	const char *captions[] = {"IP Address:", "User Name:", "Password:"};
	const int rows[] = {kAddressRow, kUserRow, kPasswordRow};
	for (int i = 0; i < 3; ++i) {
		lblLabels[i] = new QLabel(QString::fromLatin1(captions[i]), client());
		lblLabels[i]->setGeometry(twipsRect(kLabelLeft, rows[i], kLabelWidth, kRowHeight));
	}

	txtUserName = new QLineEdit(client());
	txtUserName->setObjectName(QStringLiteral("txtUserName"));
	txtUserName->setGeometry(twipsRect(kFieldLeft, kUserRow, kFieldWidth, kRowHeight));

	txtPassword = new QLineEdit(client());
	txtPassword->setObjectName(QStringLiteral("txtPassword"));
	txtPassword->setGeometry(twipsRect(kFieldLeft, kPasswordRow, kFieldWidth, kRowHeight));
	// Masked, and as a password field it offers no copy of its text either.
	txtPassword->setEchoMode(QLineEdit::Password);
	txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

	QFont bold = font();
	bold.setBold(true);
	for (int i = 0; i < 4; ++i) {
		auto *octet = new QLineEdit(client());
		octet->setObjectName(QStringLiteral("eIP(%1)").arg(i));
		// Three optional digits with '_' as the blank character, so a field accepts 0 to 999, and
		// octetValue checks the range.
		octet->setInputMask(QStringLiteral("999;_"));
		octet->setAlignment(Qt::AlignCenter);
		octet->setGeometry(twipsRect(kFieldLeft + kOctetPitch * i, kAddressRow, kOctetWidth, kRowHeight));
		eIP[i] = octet;
		if (i < 3) {
			lblPunto[i] = new QLabel(QStringLiteral("."), client());
			lblPunto[i]->setFont(bold);
			lblPunto[i]->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
			// Each dot fills the gap between two fields: for i = 0 it starts at 1500 + 555 = 2055
			// and is 750 - 555 = 195 units wide.
			lblPunto[i]->setGeometry(twipsRect(kFieldLeft + kOctetPitch * i + kOctetWidth, kAddressRow,
			                                   kOctetPitch - kOctetWidth, kRowHeight));
		}
	}

	cmdOK = new QPushButton(QStringLiteral("OK"), client());
	cmdOK->setGeometry(twipsRect(kFieldLeft, kButtonRow, 1335, 375));
	cmdOK->setDefault(true);
	cmdCancel = new QPushButton(QStringLiteral("Cancel"), client());
	cmdCancel->setGeometry(twipsRect(kFieldLeft + kFieldWidth - 1335, kButtonRow, 1335, 375));
	setDefaultButton(cmdOK);
	setCancelButton(cmdCancel);
	connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
	connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

	QWidget::setTabOrder(txtUserName, txtPassword);
	QWidget::setTabOrder(txtPassword, eIP[0]);
	for (int i = 0; i < 3; ++i)
		QWidget::setTabOrder(eIP[i], eIP[i + 1]);
	QWidget::setTabOrder(eIP[3], cmdOK);
	QWidget::setTabOrder(cmdOK, cmdCancel);

	setClientSize(4620, 2220);
}

void frmLogin::Form_Load()
{
	txtUserName->setText(setting(kUserNameKey, kDefaultUserName));
	// The password is never prefilled; only the user name and the address come from the settings
	// store.
	txtPassword->clear();
	const QStringList parts = setting(kAddressKey, kDefaultAddress).split(u'.');
	// A stored address of fewer parts leaves the remaining fields empty.
	for (int i = 0; i < 4; ++i)
		eIP[i]->setText(i < parts.size() ? parts[i] : QString());
	txtUserName->setFocus();
}

int frmLogin::octetValue(const QLineEdit &field)
{
	bool number = false;
	const int value = octetDigits(field).toInt(&number);
	// An empty field fails toInt and gives -1, as does any value above 254.
	return number && value >= 0 && value <= 254 ? value : -1;
}

void frmLogin::cmdOK_Click()
{
	bool valid = true;
	QStringList octets;
	// Every field is checked and its digits are collected before deciding; for example, 10, 0, 0,
	// 5 gives 10.0.0.5. Digits are kept as typed, so a field holding 010 stays 010 in the address.
	for (const QLineEdit *field : eIP) {
		if (octetValue(*field) < 0)
			valid = false;
		octets << octetDigits(*field);
	}
	if (!valid) {
		forms::MsgBox(this, QStringLiteral("IP Address not valid."), QStringLiteral("IP Address"));
		return;
	}
	const QString address = octets.join(u'.');

	try {
		// Connect always uses the hvTCPIP transport with the joined address; any std::exception it
		// throws is treated as a failed login.
		h_.Connect(txtUserName->text(), txtPassword->text(), tenvolt::hvTCPIP, address);
	} catch (const std::exception &failure) {
		forms::LogFailure(this, QStringLiteral("Connecting to %1 as %2").arg(address, txtUserName->text()), failure);
		forms::MsgBox(this, QStringLiteral("Login failed."), QStringLiteral("Connect ..."));
		txtUserName->setFocus();
		// Sends Home, then Shift+End, to select the user name for retyping.
		forms::SendKeys(txtUserName, QStringLiteral("{Home}+{End}"));
		return;
	}

	// Saved only after a successful connect, so a failed login never changes the stored address; a
	// failed save does not undo the connection.
	saveAddress(address);
	openSession(address);
}

void frmLogin::saveAddress(const QString &address)
{
	QString failure;
	// On failure, SaveSetting is handed failure for its cause, and that text is the key for
	// logging once.
	if (forms::SaveSetting(QString::fromLatin1(kSettingsApp), QString::fromLatin1(kSettingsSection),
	                       QString::fromLatin1(kAddressKey), address, &failure) ||
	    saveFailuresLogged_.contains(failure))
		return;
	// Once for each way it fails: a store that cannot be written stays so.
	saveFailuresLogged_.insert(failure);
	forms::LogFailure(this, QStringLiteral("Saving the address %1 failed; the connection stands").arg(address),
	                  qUtf8Printable(failure));
}

void frmLogin::openSession(const QString &address)
{
	// doing is updated before each step, so the report names the step that threw.
	QString doing = QStringLiteral("reading the crate map");
	try {
		const forms::CrateMap map = h_.GetCrateMap({.NrOfSlots = true});
		doing = QStringLiteral("reading the crate model");
		const QString crate_model = h_.SystemPropertyValue<QString>(QStringLiteral("ModelName"));
		// Only after both reads succeed does the main window switch to the connected view.
		main_.showConnected(map.NrOfSlots, crate_model);
	} catch (const std::exception &failure) {
		// Connected, but the crate cannot be shown: close the session again
		// and leave the dialog open for another try.
		main_.showDisconnected();
		try {
			h_.Disconnect();
		} catch (const std::exception &) {
			// Reported with the failure that led here.
		}
		forms::ReportFailure(
		    this, QStringLiteral("Connected to %1, but %2 failed; the connection has been closed.").arg(address, doing),
		    QStringLiteral("Check the crate, then press OK to connect again."), failure, QStringLiteral("Connect ..."),
		    forms::MsgIcon::None);
		return;
	}
	// The dialog hides only on success; every failure path returns earlier and leaves it shown.
	hide();
}

void frmLogin::cmdCancel_Click()
{
	hide();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
	// Closing the dialog through the window system is "Cancel": it stays loaded.
	event->ignore();
	cmdCancel_Click();
}

} // namespace voltaryx::main
