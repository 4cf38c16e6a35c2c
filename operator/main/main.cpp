#include "main/StartUp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
	QApplication app(argc, argv);
	voltaryx::initProgram(app);
	voltaryx::showStartupForm();
	return QApplication::exec();
}
