// What the window tests share: the start of a test process (one temporary
// registry and settings store, XDG_CONFIG_HOME, with the control module
// registered in it, and the offscreen platform unless the environment names
// another), and pictures of the windows.
#ifndef VOLTARYX_TESTS_OPERATOR_WINDOWTEST_H
#define VOLTARYX_TESTS_OPERATOR_WINDOWTEST_H

#include <automation/automation.h>

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtGlobal>

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

namespace voltaryx::tests {

/* Registers TENVOLT_MODULE_PATH in `config`, made XDG_CONFIG_HOME; false (with a line on stderr) when that fails. */
inline bool registerControlIn(const QTemporaryDir &config)
{
	if (!config.isValid() || setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1) != 0)
		return false;
	const char *path = TENVOLT_MODULE_PATH;
	void *module = dlopen(path, RTLD_NOW);
	auto registration =
	    module ? reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer")) : nullptr;
	if (registration == nullptr || registration() != automation::S_OK) {
		fprintf(stderr, "cannot register the control module %s\n", path);
		return false;
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	return true;
}

/* Saves a picture of `window` as <name>.png into the folder VOLTARYX_SCREENSHOTS names, if it names one. */
inline void screenshot(QWidget *window, const char *name)
{
	const QByteArray folder = qgetenv("VOLTARYX_SCREENSHOTS");
	if (folder.isEmpty())
		return;
	QDir().mkpath(QString::fromLocal8Bit(folder));
	window->grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace voltaryx::tests

#endif
