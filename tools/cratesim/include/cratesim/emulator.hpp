// An emulated crate on its own thread, for tests and for the cratesim program.
//
// Typical test use:
//
//   cratesim::Emulator crate(cratesim::builtin_crate(), {"user", "secret"});
//   crate.start_in_range("127.0.2.0/24");          // first free 127.0.2.x
//   std::string address = crate.address();          // "127.0.2.1", port 2527
//   crate.add_fault(cratesim::fault_on("GETCHPARAM", cratesim::FaultAction::no_reply));
//   ... talk to address:2527 ...
//   std::vector<cratesim::Bytes> seen = crate.requests();
//   crate.stop();                                   // also done by the destructor
//
// The emulator listens on one loopback address, port 2527, and serves any number
// of connections at once, each on a thread of its own. Each connection logs in
// with LOGIN and gets a random session key that every later request must carry.
// All methods are thread-safe; the model may be read and edited while clients
// are connected.
#ifndef CRATESIM_EMULATOR_HPP
#define CRATESIM_EMULATOR_HPP

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cratesim/model.hpp"

namespace cratesim {

// The crate's TCP port.
constexpr std::uint16_t kPort = 2527;

// The user name and password the crate accepts.
struct Credentials {
	std::string user;
	std::string password;
};

// Statuses the emulator puts into its replies (the crate's own numbers).
enum class CrateStatus : std::int16_t {
	ok = 0,
	unknown_command = 101,   // "Unknown command"
	malformed_request = 102, // "Malformed request"
	not_logged_in = 103,     // "Not logged in" (missing or wrong session key)
	login_refused = 104,     // "Login refused: wrong user name or password"
	no_slot = 105,           // "Slot not present"
	no_channel = 106,        // "Channel not present"
	no_param = 107,          // "Parameter not present"
	read_only = 108,         // "Parameter is read-only"
	out_of_range = 109,      // "Value out of range"
	sequence_error = 110,    // second step of a two-step command without its first
};

// What a fault does with the request it matches.
enum class FaultAction {
	delay,              // wait `delay`, then answer normally
	no_reply,           // never answer this request (it is not executed); the
	                    // connection stays open and later requests are served
	close_before_reply, // close the connection without answering (not executed)
	close_inside_reply, // execute, send the length and the first half of the
	                    // reply payload, then close the connection
	reply_with,         // answer with `status`, `message` and, if given, `data`
	                    // (the emulator adds the frame and the command echo)
	send_bytes,         // write `bytes` exactly as given (no length prefix added)
	// A crate that sends frames that are not the reply to the request:
	reply_twice,           // execute, and send the reply twice
	foreign_command_first, // execute; send the reply with `other_command` in
	                       // its echo first, then the reply
	foreign_key_first,     // execute; send the reply with another session's
	                       // key in its echo first, then the reply
	flood_first,           // send `count` frames of the payload `bytes` (the
	                       // emulator adds each length), then answer normally
	flood_instead,         // the same frames, and no answer (not executed)
};

// A fault injected into the replies. Every action waits `delay` first.
struct Fault {
	std::string command; // command name to match exactly ("GETCHPARAM"); empty: any
	FaultAction action = FaultAction::delay;
	std::chrono::milliseconds delay{0};
	// reply_with:
	std::int16_t status = 0;
	std::string message;
	std::optional<Bytes> data; // sent after ":" behind the message when given
	// send_bytes; flood_first and flood_instead (each frame's payload):
	Bytes bytes;
	// foreign_command_first:
	std::string other_command;
	// flood_first and flood_instead:
	std::size_t count = 0;
	// true: removed after its first match; false: stays until clear_faults().
	bool once = true;
};

// Why `address` cannot be listened on, in words: "not an address: TEXT" for
// a text that is no dotted IPv4 address, "not a loopback address: TEXT" for
// one outside 127.0.0.0/8; nothing for a loopback address.
std::optional<std::string> listen_address_fault(std::string_view address);

class Emulator
{
public:
	// The crate starts from `crate` and accepts `credentials`. Nothing listens
	// until start().
	Emulator(Crate crate, Credentials credentials);
	~Emulator(); // stops the emulator
	Emulator(const Emulator &) = delete;
	Emulator &operator=(const Emulator &) = delete;

	// Listens on `ipv4_address` (dotted text within 127.0.0.0/8), port 2527, and
	// returns once connections are accepted. Throws std::invalid_argument with
	// the words of listen_address_fault for any other text, and
	// std::system_error when the address cannot be bound.
	void start(std::string_view ipv4_address);

	// Listens on the first address of a loopback /24 (such as "127.0.2.0/24") on
	// which port 2527 is free: .1, .2, ... .254. Returns once ready. Throws
	// std::invalid_argument for a bad range and std::system_error when every
	// address is taken.
	void start_in_range(std::string_view loopback_range);

	// The dotted address listened on; empty before start().
	std::string address() const;

	// Closes every connection, joins every thread. Safe to call more than once.
	void stop();

	// A copy of the model as it is now.
	Crate crate() const;
	// Runs `edit` on the model under the emulator's lock; `edit` must not call
	// back into the emulator.
	void edit(const std::function<void(Crate &)> &edit);
	// Puts `board` into `slot` (0 to the slot count - 1), replacing what is there.
	// Throws std::out_of_range for a slot outside the crate.
	void insert_board(int slot, Board board);
	// Empties `slot`. Throws std::out_of_range for a slot outside the crate.
	void remove_board(int slot);

	// Switches the channel simulation (ramps, currents, trips, temperature) on
	// or off, on the wall clock: each request advances it by the time since the
	// last. Off by default: values then change only when written.
	void set_simulation(bool on);
	// Puts the simulation on a clock that the caller moves, and switches it on:
	// requests no longer advance it, advance_simulation() does.  With
	// make_repeatable() as well, simulated values are the same on every run.
	void use_test_clock();
	// With the test clock: advances the simulation by `step` at once.
	void advance_simulation(std::chrono::milliseconds step);

	// Makes the replies repeatable: session keys and the simulation's noise
	// follow `seed`, and every login is stamped 00.00.00 in the session list,
	// so that the same requests get the same bytes back on every run.
	void make_repeatable(std::uint32_t seed);

	// Faults are tried in the order added; the first that matches a request's
	// command is applied to it.
	void add_fault(Fault fault);
	void clear_faults();

	// Every request payload received (without its length prefix), in order of
	// arrival over all connections, including those a fault swallowed.
	std::vector<Bytes> requests() const;
	void clear_requests();
	// Waits until at least `count` requests have been recorded; false on time-out.
	bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
	struct Impl;
	std::unique_ptr<Impl> impl_;
};

// `payload` with its 4-byte big-endian length in front, as sent on the wire.
Bytes frame(const Bytes &payload);

// Faults for the next request of `command`, one builder per kind (each
// applies once; clear `once` for a lasting one):
//   crate.add_fault(cratesim::fault_on("GETSYSINFO", cratesim::FaultAction::close_inside_reply));
//   crate.add_fault(cratesim::reply_with("GETCHPARAM", -2, "Crate busy"));
// `action` with its wait first; for the actions that need nothing more.
Fault fault_on(std::string command, FaultAction action, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
// An answer with `status`, `message` and, when given, `data` behind it.
Fault reply_with(std::string command, std::int16_t status, std::string message,
                 std::optional<Bytes> data = std::nullopt);
// `bytes` exactly as given, in place of the answer.
Fault send_bytes(std::string command, Bytes bytes);
// The answer with `other_command`'s name in its echo, before the answer.
Fault foreign_command_first(std::string command, std::string other_command);
// `count` frames of the payload `payload` before the answer (`then_reply`) or
// in its place.
Fault flood(std::string command, std::size_t count, Bytes payload, bool then_reply);

} // namespace cratesim

#endif
