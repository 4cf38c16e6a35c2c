// One logged-in crate, and the process-wide table that holds them.
#ifndef MF4410_PROTOCOL_SRC_SESSION_SESSION_H
#define MF4410_PROTOCOL_SRC_SESSION_SESSION_H

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "mf4410lib.h"
#include "net/receive_buffer.h"
#include "net/socket.h"
#include "session/status.h"
#include "wire/command_table.h"
#include "wire/sys_info.h"

namespace mf4410::session {

class Session
{
public:
	static constexpr std::size_t kConnectionTypeBytes = 20;

	// The wire command of the exchange in progress or last made.
	const wire::CommandDesc *command_in_use = nullptr;
	std::array<char, kConnectionTypeBytes> connection_type{};
	Mf4410Handle handle = -1;      // set once the crate accepted the login
	std::uint32_t session_key = 0; // host order
	net::Socket socket;
	net::ReceiveBuffer received;          // of the socket, not yet taken as a frame
	std::unique_ptr<wire::SysInfo> cache; // none before login, after a failed allocation, and once the link is lost
	std::int32_t data_offset = 0;         // of the last reply
	// The payload of the last reply taken; its room is kept for the next
	// exchange, as one exchange runs at a time.
	std::vector<std::byte> reply;
	// True while a reply is owed after a time-out, or a reply was left partly
	// read or came malformed, or a request was partly sent: the next exchange
	// then drops every frame that is not its whole reply.  Written by Transact
	// and MalformedReply alone.
	bool link_out_of_step = false;
	// False when the stream may stand inside a frame (a reply given up or
	// refused part way, a request partly sent): the next exchange then also
	// drops what has arrived before it sends.  A malformed reply, taken whole,
	// leaves it true, so that no frame behind it is cut.  Written by Transact.
	bool link_framed = true;

	// The only writer of status and message: cuts `text` to 257 characters,
	// stores it with a NUL, stores `code` as a 16-bit status and returns the
	// stored status sign-extended.
	Mf4410Status set_error(Mf4410Status code, std::string_view text) noexcept;
	// A library code with its fixed text.
	Mf4410Status set_error(Status code) noexcept { return set_error(ToC(code), StatusText(code)); }
	// A code from the socket layer (1 to 3) with "Operating System Error: <os_error>".
	Mf4410Status set_os_error(Status code, int os_error) noexcept;
	// Inside a catch block, for the exception in flight: 9 "User Memory not
	// sufficient for communication" for a failed allocation only; any other
	// exception (a std::logic_error is a fault of the library's own) is 11
	// with kTextInternalError.
	Mf4410Status set_error_of_exception() noexcept;
	// Status 0 without touching the message: for calls answered without an exchange.
	Mf4410Status set_ok_keep_message() noexcept;

	Mf4410Status status() const noexcept { return status_; }
	const char *message() const noexcept { return message_.data(); }

	// The configuration cache; when the session has lost it, sets status 9
	// "User Memory not sufficient:Please MAKE LOGOUT" and returns nullptr, or,
	// when it went with a lost link (Logout), 2 with the text of ENOTCONN.
	const wire::SysInfo *require_cache() noexcept;

private:
	std::int16_t status_ = 0;
	std::array<char, MF4410_MESSAGE_SIZE> message_{};
};

// ---- SessionTable: sessions in login order --------------------------------

// Index of the first session whose handle is `handle`, or -1.
int FindSession(Mf4410Handle handle) noexcept;
// The session of `handle`, or nullptr.
Session *SessionFor(Mf4410Handle handle) noexcept;
Session &SessionAt(int index) noexcept;
int SessionCount() noexcept;
// Appends a new session and returns its index.  Throws std::bad_alloc; the
// table is then unchanged.
int AddSession();
// Releases the session at `index` with its cache and link; later entries move
// down one place.
void RemoveSession(int index) noexcept;

// ---- handle counter ---------------------------------------------------------

// True once the largest handle (2147483647) has been given out.
bool HandlesExhausted() noexcept;
// The handle the next successful login gets.
Mf4410Handle NextHandle() noexcept;
// Counts NextHandle() as given out.
void ConsumeHandle() noexcept;

// ---- process-wide texts -----------------------------------------------------

// Copies `text`, cut to 63 characters, into the login/logout text.
void SetLogInOutMsg(std::string_view text) noexcept;
const char *LogInOutMsg() noexcept;
// Formats "Operating System Error: <os_error>" into the process-wide buffer.
const char *OsErrorText(int os_error) noexcept;

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_SESSION_H
