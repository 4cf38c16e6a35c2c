// The control's module registered for a benchmark: a registry of its own in a
// temporary XDG_CONFIG_HOME, written by the regsvr tool. The program that
// includes this defines REGSVR_PATH and TENVOLT_MODULE_PATH.
#ifndef VOLTARYX_BENCH_TEMPORARY_REGISTRY_H
#define VOLTARYX_BENCH_TEMPORARY_REGISTRY_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

extern char **environ;

namespace bench {

// Registered at construction, removed again at destruction.
class TemporaryRegistry
{
public:
	TemporaryRegistry()
	{
		char pattern[] = "/tmp/voltaryx-bench-XXXXXX";
		if (!mkdtemp(pattern))
			throw std::runtime_error("cannot make a temporary folder");
		folder_ = pattern;
		setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
		setenv("XDG_CONFIG_DIRS", (folder_ + "/system").c_str(), 1); // no system registry
		const char *argv[] = {REGSVR_PATH, TENVOLT_MODULE_PATH, nullptr};
		// Its report of success would land between the benchmark tables.
		posix_spawn_file_actions_t quiet;
		posix_spawn_file_actions_init(&quiet);
		posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
		pid_t child = 0;
		int status = 0;
		const bool spawned = posix_spawn(&child, REGSVR_PATH, &quiet, nullptr, const_cast<char **>(argv), environ) == 0;
		posix_spawn_file_actions_destroy(&quiet);
		if (!spawned || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
			throw std::runtime_error("regsvr could not register " TENVOLT_MODULE_PATH);
	}
	~TemporaryRegistry()
	{
		std::error_code ignored;
		std::filesystem::remove_all(folder_, ignored);
	}
	TemporaryRegistry(const TemporaryRegistry &) = delete;
	TemporaryRegistry &operator=(const TemporaryRegistry &) = delete;

private:
	std::string folder_;
};

} // namespace bench

#endif // VOLTARYX_BENCH_TEMPORARY_REGISTRY_H
