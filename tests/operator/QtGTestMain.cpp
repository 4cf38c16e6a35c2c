// A GoogleTest main for tests that need a QApplication.
#include "RuntimeDir.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char *argv[])
{
	const OwnRuntimeDir runtime;
	// Listing the tests (CTest discovery) runs without the test environment.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	testing::InitGoogleTest(&argc, argv);
	QApplication app(argc, argv);
	return RUN_ALL_TESTS();
}
