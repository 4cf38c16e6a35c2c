#include "main/StartUp.h"

#include "main/frmSplash.h"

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
	auto *splash = new frmSplash;
	splash->Show();
}

} // namespace voltaryx
