// Requests in, replies out: the crate's command handling, without sockets.
// The caller serialises calls (the emulator holds its lock around each one).
#ifndef CRATESIM_SRC_SERVICE_HPP
#define CRATESIM_SRC_SERVICE_HPP

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cratesim/emulator.hpp"
#include "cratesim/model.hpp"
#include "cratesim/simulation.hpp"

namespace cratesim {

// Longest request payload accepted; a longer frame closes the connection.
constexpr std::uint32_t kMaxRequestBytes = 1u << 20;

// A request split into its header and its argument bytes.
struct Request {
	std::string command;    // the name before the first ':' (printable characters only)
	bool header_ok = false; // name and, where required, the session key are there
	std::array<std::uint8_t, 4> key_bytes{};
	std::uint32_t key = 0;
	std::span<const std::uint8_t> arguments; // after the header's closing ':'
};

Request parse_request(std::span<const std::uint8_t> payload);

// What one connection has said so far.
struct Connection {
	std::optional<std::uint32_t> session_key; // set by a successful LOGIN
	std::string user;
	std::string peer;         // the client's address
	std::string login_time;   // when it logged in, "hh.mm.ss"
	std::string last_command; // for the two-step commands
};

// Everything the commands read and change.
struct ServiceState {
	Crate crate;
	Credentials credentials;
	std::vector<const Connection *> connections; // every open connection
	std::mt19937 random{std::random_device{}()};
	bool simulation = false;
	bool test_clock = false; // the simulation moves only when the test advances it
	bool repeatable = false; // logins are stamped 00.00.00
	std::chrono::steady_clock::time_point last_step = std::chrono::steady_clock::now();
};

// The reply payload to `request`: the command echo, `status`, ':', `message`
// and, when `data` is given, ':' and the data.
Bytes build_reply(const Request &request, std::int16_t status, std::string_view message, const Bytes *data);

// Executes `request` for `connection` and returns the reply payload. Never
// throws on malformed input: such a request gets a non-zero status.
Bytes handle_request(ServiceState &state, Connection &connection, const Request &request);

} // namespace cratesim

#endif
