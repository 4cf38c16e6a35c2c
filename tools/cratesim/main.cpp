// cratesim: an emulated crate on a loopback address, port 2527, until SIGINT
// or SIGTERM.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "cratesim/crate_file.hpp"
#include "cratesim/emulator.hpp"

namespace {

// The password may come from the environment so that it need not show in a
// process list.
constexpr const char *kPasswordVariable = "CRATESIM_PASSWORD";

void print_usage()
{
	std::fprintf(stderr,
	             "usage: cratesim --user NAME [--password TEXT] [--address IPV4] [--crate FILE] [--static]\n"
	             "  --address IPV4   loopback address to listen on, port 2527 (default 127.0.0.1)\n"
	             "  --user NAME      the user name the crate accepts\n"
	             "  --password TEXT  the password it accepts (else from $%s)\n"
	             "  --crate FILE     crate description in JSON (default: the built-in crate)\n"
	             "  --static         no channel simulation: values change only when written\n",
	             kPasswordVariable);
}

struct Options {
	std::string address = "127.0.0.1";
	std::string user;
	std::optional<std::string> password;
	std::string crate_file;
	bool simulation = true;
};

bool parse_options(int argc, char **argv, Options &options)
{
	for (int i = 1; i < argc; ++i) {
		const std::string_view arg = argv[i];
		const bool has_value = i + 1 < argc;
		if (arg == "--address" && has_value) {
			options.address = argv[++i];
		} else if (arg == "--user" && has_value) {
			options.user = argv[++i];
		} else if (arg == "--password" && has_value) {
			options.password = argv[++i];
		} else if (arg == "--crate" && has_value) {
			options.crate_file = argv[++i];
		} else if (arg == "--static") {
			options.simulation = false;
		} else {
			return false;
		}
	}
	if (!options.password)
		if (const char *from_environment = std::getenv(kPasswordVariable))
			options.password = from_environment;
	return !options.user.empty() && options.password.has_value();
}

} // namespace

int main(int argc, char **argv)
{
	Options options;
	if (!parse_options(argc, argv, options)) {
		print_usage();
		return 2;
	}
	// Block the stop signals before any thread starts, so that every thread
	// inherits the mask and only sigwait below receives them.
	sigset_t stop_signals;
	sigemptyset(&stop_signals);
	sigaddset(&stop_signals, SIGINT);
	sigaddset(&stop_signals, SIGTERM);
	pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

	try {
		cratesim::Crate crate =
		    options.crate_file.empty() ? cratesim::builtin_crate() : cratesim::load_crate_file(options.crate_file);
		cratesim::Emulator emulator(std::move(crate), {options.user, *options.password});
		emulator.set_simulation(options.simulation);
		emulator.start(options.address);
		std::printf("cratesim: crate listening on %s port %u\n", emulator.address().c_str(), unsigned{cratesim::kPort});
		std::fflush(stdout);
		int received = 0;
		sigwait(&stop_signals, &received);
		emulator.stop();
		std::printf("cratesim: stopped\n");
		return 0;
	} catch (const std::exception &e) {
		std::fprintf(stderr, "cratesim: %s\n", e.what());
		return 1;
	}
}
