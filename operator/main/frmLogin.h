#ifndef VOLTARYX_MAIN_FRMLOGIN_H
#define VOLTARYX_MAIN_FRMLOGIN_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QString>

#include <array>

namespace voltaryx::main {

class Main;

/*
 * The connect dialog: the mainframe's address, a user name and a password.
 * "OK" checks the address, connects the control, remembers the address,
 * reads the crate map and model and has the main window show the session.
 * Both buttons only hide the dialog, so it keeps what was typed for the
 * next connect.
 */
class frmLogin : public forms::Form
{
	Q_OBJECT

public:
	/* The settings store key of the last address that connected. */
	static constexpr char kAddressKey[] = "IPAddress";
	/* The settings store key of the user name the dialog starts with. */
	static constexpr char kUserNameKey[] = "DefaultUserName";
	/* Used when the store holds no address yet: a private-network address. */
	static constexpr char kDefaultAddress[] = "192.168.1.1";
	static constexpr char kDefaultUserName[] = "admin";

	frmLogin(Main &main, forms::PowerSupply &h);

	QLineEdit *txtUserName;
	QLineEdit *txtPassword;
	std::array<QLineEdit *, 4> eIP{};
	QPushButton *cmdOK;
	QPushButton *cmdCancel;
	std::array<QLabel *, 3> lblLabels{};
	std::array<QLabel *, 3> lblPunto{};

	void cmdOK_Click();
	void cmdCancel_Click();

	/* The value of an octet field, or -1 when it holds no number from 0 to 254. */
	static int octetValue(const QLineEdit &field);

protected:
	void Form_Load() override;
	void closeEvent(QCloseEvent *event) override;

private:
	// Remembers the address that connected; a store that cannot be written
	// is logged, once per cause, and changes nothing else.
	void saveAddress(const QString &address);
	void openSession(const QString &address);

	Main &main_;
	forms::PowerSupply &h_;
	QSet<QString> saveFailuresLogged_;
};

} // namespace voltaryx::main

#endif
