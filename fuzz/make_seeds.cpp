// Writes the fuzzers' seed corpus: real replies of the crate emulator.
//
//   fuzz_make_seeds OUTPUT_FOLDER
//
// Starts the built-in crate on the first free address of 127.0.8.0/24, logs
// in over a plain socket, sends one request per command that the library
// decodes, and stores each reply payload as OUTPUT_FOLDER/<target>/<name>.
// The reply target's seeds carry the command's table row in front.
// Every run records the same bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cratesim/emulator.hpp"
#include "raw_link.h"
#include "wire/command_table.h"

namespace {

using raw::Bytes;
using raw::Join;
using raw::Text;

struct Command {
	const char *name;
	Bytes arguments;    // behind the header's closing ":"
	const char *target; // the fuzz target of the command's data decoder
};

// The command's row in the library's command table, which the tagged seeds
// carry in front.
std::uint8_t TableRow(std::string_view name)
{
	const mf4410::wire::CommandDesc *row = mf4410::wire::FindCommandDesc(name);
	if (row == nullptr)
		throw std::logic_error("no command " + std::string(name));
	return static_cast<std::uint8_t>(row - mf4410::wire::kCommandTable.data());
}

Bytes U16(std::uint16_t v)
{
	return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes Concat(Bytes a, const Bytes &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

void Store(const std::filesystem::path &folder, const std::string &name, const Bytes &bytes)
{
	std::filesystem::create_directories(folder);
	std::ofstream(folder / name, std::ios::binary)
	    .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
		return 2;
	}
	const std::filesystem::path out = argv[1];
	const cratesim::Credentials credentials{"fuzz", "seed"};
	cratesim::Emulator crate(cratesim::builtin_crate(), credentials);
	// The same bytes on every run: a fixed session key and login time, and no
	// simulation, so that recording the seeds again changes no file.
	crate.make_repeatable(1);
	crate.set_simulation(false);
	crate.start_in_range("127.0.8.0/24");
	raw::Link link(crate.address());

	const Bytes login = raw::LogIn(link, credentials);
	Store(out / "reply", "LOGIN", Concat({TableRow("LOGIN")}, login));
	const Bytes key = raw::SessionKey(login);

	const std::vector<Command> commands = {
	    {"GETSYSINFO", {}, "sys_info"},
	    {"GETCRATEMAP", {}, "crate_map"},
	    {"TSTBDPRES", U16(0), "board_identity"},
	    {"GETSYSCOMP", {}, "sys_comp"},
	    {"GETCHNAME", Join({U16(0), U16(2), Concat(U16(0), U16(1))}), "channel_names"},
	    {"GETCHPARAM", Join({U16(0), Text("VMon"), U16(1), U16(0)}), "values"},
	    {"GETBDPARAM", Join({Text("Temp"), U16(1), U16(0)}), "values"},
	    {"GETSYSNAME", {}, "sys_prop"},
	    {"GETSWREL", {}, "sys_prop"},
	    {"GETGENCFG", {}, "sys_prop"},
	    {"GETRSFLAGCFG", {}, "sys_prop"},
	    {"GETIPADDR", {}, "sys_prop"},
	    {"GETIPNETMSK", {}, "sys_prop"},
	    {"GETIPGWY", {}, "sys_prop"},
	    {"GETRS232PARAM", {}, "sys_prop"},
	    {"GETKBUSCRNUM", {}, "sys_prop"},
	    {"GETHVPSM", {}, "sys_prop"},
	    {"GETFANSTAT", {}, "sys_prop"},
	    {"GETCLKFREQ", {}, "sys_prop"},
	    {"GETHVCLKCFG", {}, "sys_prop"},
	    {"GETFPIN", {}, "sys_prop"},
	    {"GETFPOUT", {}, "sys_prop"},
	    {"GETACTLOG", {}, "sys_prop"},
	    {"GETGRPCOMP", U16(0), "group"},
	};
	for (const Command &command : commands) {
		// GETSYSINFO counts one argument but sends none: its header still ends with ":".
		Bytes request = Join({Text(command.name), key});
		if (!command.arguments.empty() || std::string_view(command.name) == "GETSYSINFO")
			request = Concat(Join({request, {}}), command.arguments);
		const std::span<const std::uint8_t> answer = link.exchange(request);
		const Bytes reply(answer.begin(), answer.end());
		const Bytes tagged = Concat({TableRow(command.name)}, reply);
		Store(out / "reply", command.name, tagged);
		// Value and property decoders are told which command they decode by the
		// leading byte too; the others take the reply as it is.
		const std::string target = command.target;
		const bool tagged_target = target == "values" || target == "sys_prop";
		Store(out / target, command.name, tagged_target ? tagged : reply);
	}
	crate.stop();
	return 0;
}
