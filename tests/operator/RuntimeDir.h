#ifndef VOLTARYX_TESTS_OPERATOR_RUNTIMEDIR_H
#define VOLTARYX_TESTS_OPERATOR_RUNTIMEDIR_H

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

/*
 * A runtime folder of the test program's own (XDG_RUNTIME_DIR, mode 0700),
 * removed when it goes. Without one Qt warns "XDG_RUNTIME_DIR not set" and
 * makes a folder in the temporary directory that stays there. Made before
 * the QApplication, in main(), so that listing the tests gets one too.
 */
class OwnRuntimeDir
{
public:
	OwnRuntimeDir() : dir_(QDir::tempPath() + QStringLiteral("/voltaryx-test-runtime-XXXXXX"))
	{
		if (dir_.isValid())
			qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
	}

private:
	QTemporaryDir dir_;
};

#endif
