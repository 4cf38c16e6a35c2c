// The start of a window test process: one temporary registry and settings
// store (XDG_CONFIG_HOME) with the control module registered in it, and the
// offscreen platform unless the environment names another.
#ifndef VOLTARYX_TESTS_OPERATOR_WINDOWTESTMAIN_H
#define VOLTARYX_TESTS_OPERATOR_WINDOWTESTMAIN_H

#include <automation/automation.h>

#include <QTemporaryDir>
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

} // namespace voltaryx::tests

#endif
