// The control module registered in a temporary registry of the benchmark
// process (XDG_CONFIG_HOME), for the programs that drive the operator's windows.
#ifndef VOLTARYX_BENCH_TEMPORARY_REGISTRATION_H
#define VOLTARYX_BENCH_TEMPORARY_REGISTRATION_H

#include <automation/automation.h>

#include <QTemporaryDir>

#include <dlfcn.h>
#include <stdlib.h>

#include <stdexcept>

namespace bench {

class TemporaryRegistration
{
public:
	TemporaryRegistration()
	{
		if (!folder_.isValid() || setenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit().constData(), 1) != 0)
			throw std::runtime_error("cannot make a temporary registry");
		void *module = dlopen(TENVOLT_MODULE_PATH, RTLD_NOW);
		auto registration =
		    module ? reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer")) : nullptr;
		if (registration == nullptr || registration() != automation::S_OK)
			throw std::runtime_error("cannot register " TENVOLT_MODULE_PATH);
	}

private:
	QTemporaryDir folder_;
};

} // namespace bench

#endif // VOLTARYX_BENCH_TEMPORARY_REGISTRATION_H
