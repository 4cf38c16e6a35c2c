// cratesim: an emulated crate on a loopback address, port 2527, until SIGINT
// or SIGTERM.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cratesim/crate_file.hpp"
#include "cratesim/emulator.hpp"

namespace {

// The password may come from the environment so that it need not show in a
// process list.
constexpr const char *kPasswordVariable = "CRATESIM_PASSWORD";

// Exit statuses: 2 for a command line that cannot be used, 3 when the address
// is taken (so that a script can try the next one), 1 for any other failure.
constexpr int kBadCommandLine = 2;
constexpr int kAddressTaken = 3;

void print_usage(std::FILE *to)
{
	std::fprintf(to,
	             "usage: cratesim --user NAME [--password TEXT] [--address IPV4] [--crate FILE] [--static]\n"
	             "  --address IPV4   loopback address to listen on, port 2527 (default 127.0.0.1;\n"
	             "                   localhost is 127.0.0.1)\n"
	             "  --user NAME      the user name the crate accepts\n"
	             "  --password TEXT  the password it accepts (else from $%s, which keeps it\n"
	             "                   out of the process list)\n"
	             "  --crate FILE     crate description in JSON (default: the built-in crate)\n"
	             "  --static         no channel simulation: values change only when written\n"
	             "  --help           this text\n"
	             "  --version        the program's version\n",
	             kPasswordVariable);
}

struct Options {
	std::string address = "127.0.0.1";
	std::string user;
	std::optional<std::string> password;
	std::string crate_file;
	bool simulation = true;
	bool help = false;
	bool version = false;
};

// Reads the command line into `options`; the reason when it cannot be used.
std::optional<std::string> parse_options(int argc, char **argv, Options &options)
{
	for (int i = 1; i < argc; ++i) {
		const std::string_view arg = argv[i];
		if (arg == "--help" || arg == "-h" || arg == "--version") {
			(arg == "--version" ? options.version : options.help) = true;
			return std::nullopt;
		}
		if (arg == "--static") {
			options.simulation = false;
			continue;
		}
		std::string *value = arg == "--address"    ? &options.address
		                     : arg == "--user"     ? &options.user
		                     : arg == "--crate"    ? &options.crate_file
		                     : arg == "--password" ? &options.password.emplace()
		                                           : nullptr;
		if (value == nullptr)
			return "unknown option " + std::string(arg);
		if (i + 1 >= argc)
			return std::string(arg) + " needs a value";
		*value = argv[++i];
	}
	if (options.address == "localhost")
		options.address = "127.0.0.1";
	if (auto fault = cratesim::listen_address_fault(options.address))
		return "--address: " + *fault;
	if (options.user.empty())
		return std::string("a user name is needed: --user NAME");
	if (!options.password)
		if (const char *from_environment = std::getenv(kPasswordVariable))
			options.password = from_environment;
	if (!options.password)
		return std::string("a password is needed: set $") + kPasswordVariable + " or give --password TEXT";
	return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
	Options options;
	if (const auto fault = parse_options(argc, argv, options)) {
		std::fprintf(stderr, "cratesim: %s\n", fault->c_str());
		print_usage(stderr);
		return kBadCommandLine;
	}
	if (options.help) {
		print_usage(stdout);
		return 0;
	}
	if (options.version) {
		std::printf("cratesim %s\n", VOLTARYX_VERSION);
		return 0;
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
		try {
			emulator.start(options.address);
		} catch (const std::system_error &e) {
			std::fprintf(stderr, "cratesim: cannot listen on %s port %u: %s\n", options.address.c_str(),
			             unsigned{cratesim::kPort}, e.code().message().c_str());
			return e.code().value() == EADDRINUSE ? kAddressTaken : 1;
		}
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
