// Writes the fuzzers' seed corpus: real replies of the crate emulator.
//
//   fuzz_make_seeds OUTPUT_FOLDER
//
// Starts the built-in crate on the first free address of 127.0.8.0/24, logs
// in over a plain socket, sends one request per command that the library
// decodes, and stores each reply payload as OUTPUT_FOLDER/<target>/<name>.
// The reply target's seeds carry the command's table row in front.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cratesim/emulator.hpp"
#include "raw_link.h"

namespace {

using raw::Bytes;
using raw::Join;
using raw::Text;

// The rows of the commands below in the library's command table.
struct Command {
  const char *name;
  int table_row;
  Bytes arguments;  // behind the header's closing ":"
  const char *target;  // the data decoder's fuzz target, or "" for the header only
};

Bytes U16(std::uint16_t v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }

Bytes Concat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void Store(const std::filesystem::path &folder, const std::string &name, const Bytes &bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const cratesim::Credentials credentials{"fuzz", "seed"};
  cratesim::Emulator crate(cratesim::builtin_crate(), credentials);
  crate.start_in_range("127.0.8.0/24");
  raw::Link link(crate.address());

  const Bytes login = raw::LogIn(link, credentials);
  Store(out / "reply", "LOGIN", Concat({0}, login));
  const Bytes key = raw::SessionKey(login);

  const std::vector<Command> commands = {
      {"GETSYSINFO", 16, {}, "sys_info"},
      {"GETCRATEMAP", 15, {}, "crate_map"},
      {"TSTBDPRES", 14, U16(0), "board_identity"},
      {"GETSYSCOMP", 13, {}, "sys_comp"},
      {"GETCHNAME", 6, Join({U16(0), U16(2), Concat(U16(0), U16(1))}), "channel_names"},
      {"GETCHPARAM", 8, Join({U16(0), Text("VMon"), U16(1), U16(0)}), "values"},
      {"GETBDPARAM", 17, Join({Text("Temp"), U16(1), U16(0)}), "values"},
      {"GETSYSNAME", 20, {}, "sys_prop"},
      {"GETSWREL", 22, {}, "sys_prop"},
      {"GETGENCFG", 27, {}, "sys_prop"},
      {"GETRSFLAGCFG", 30, {}, "sys_prop"},
      {"GETIPADDR", 33, {}, "sys_prop"},
      {"GETIPNETMSK", 35, {}, "sys_prop"},
      {"GETIPGWY", 37, {}, "sys_prop"},
      {"GETRS232PARAM", 39, {}, "sys_prop"},
      {"GETKBUSCRNUM", 41, {}, "sys_prop"},
      {"GETHVPSM", 43, {}, "sys_prop"},
      {"GETFANSTAT", 44, {}, "sys_prop"},
      {"GETCLKFREQ", 45, {}, "sys_prop"},
      {"GETHVCLKCFG", 46, {}, "sys_prop"},
      {"GETFPIN", 47, {}, "sys_prop"},
      {"GETFPOUT", 48, {}, "sys_prop"},
      {"GETACTLOG", 19, {}, "sys_prop"},
      {"GETGRPCOMP", 10, U16(0), "group"},
  };
  for (const Command &command : commands) {
    // GETSYSINFO counts one argument but sends none: its header still ends with ":".
    Bytes request = Join({Text(command.name), key});
    if (!command.arguments.empty() || std::string_view(command.name) == "GETSYSINFO")
      request = Concat(Join({request, {}}), command.arguments);
    const Bytes reply = link.exchange(request);
    const Bytes tagged = Concat({static_cast<std::uint8_t>(command.table_row)}, reply);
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
