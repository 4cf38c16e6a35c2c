#include "main/StartUp.h"

#include "forms/Form.h"

namespace voltaryx {

void initProgram(QApplication &app)
{
	app.setApplicationName(QString::fromLatin1(kProgramTitle));
	app.setApplicationVersion(QStringLiteral(VOLTARYX_VERSION));
	app.setOrganizationName(QString::fromLatin1(kSettingsApp));
}

void showStartupForm()
{
	// The start-up window; it shows the main window when it is dismissed.
	auto *form = new forms::Form;
	form->setCaption(QStringLiteral("Tolm Voltaryx"));
	form->setClientSize(4800, 3600);
	form->Show();
}

} // namespace voltaryx
