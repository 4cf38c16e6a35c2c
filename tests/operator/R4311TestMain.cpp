// The R4311 panel and its macro-channel graph windows, against an emulated
// crate on 127.0.24.0/24 through the real control, registered in a
// temporary registry of the test process; offscreen. Set
// VOLTARYX_SCREENSHOTS to a folder to get pictures of the windows.
#include "R4311Fixture.h"

#include "main/StartUp.h"

#include <QApplication>

int runR4311GraphTests(int argc, char *argv[]);

int main(int argc, char *argv[])
{
	if (!r4311test::registerControl())
		return 2;
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	app.setQuitOnLastWindowClosed(false);
	voltaryx::main::initProgram(app);
	return runR4311GraphTests(argc, argv);
}
