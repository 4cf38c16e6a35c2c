/*
 * Starts Qt, names the program, shows the start-up window with the window-class table and runs the
 * event loop.
 */
#include "main/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
	QApplication app(argc, argv);
	voltaryx::main::initProgram(app);
	voltaryx::main::showStartupForm(voltaryx::main::programWindowClasses());
	return QApplication::exec();
}
