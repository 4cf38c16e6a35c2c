#ifndef VOLTARYX_MAIN_FRMABOUT_H
#define VOLTARYX_MAIN_FRMABOUT_H

#include "forms/Form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace voltaryx::main {

/* The About box: the program's icon, title, version, description, copyright and support contact. */
class frmAbout : public forms::Form
{
	Q_OBJECT

public:
	explicit frmAbout(QWidget *parent = nullptr);

	QLabel *picIcon;
	QLabel *lblTitle;
	QLabel *lblVersion;
	QLabel *lblDescription;
	std::array<QFrame *, 2> Line1{};
	QLabel *lblCopyright;
	QLabel *Label1;
	QPushButton *cmdOK;

	void cmdOK_Click();

protected:
	void Form_Load() override;
};

} // namespace voltaryx::main

#endif
