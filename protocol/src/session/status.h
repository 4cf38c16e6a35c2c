// The library's status codes and their fixed texts.
#ifndef MF4410_PROTOCOL_SRC_SESSION_STATUS_H
#define MF4410_PROTOCOL_SRC_SESSION_STATUS_H

#include <cstdint>
#include <string_view>

#include "mf4410lib.h"

namespace mf4410::session {

enum class Status : std::int32_t {
	ok = 0,
	connect_failed = 1,
	send_failed = 2,
	receive_failed = 3,
	timeout = 4,
	server_down = 5,
	no_system = 6,
	no_slot = 7,
	link_type = 8,
	no_memory = 9,
	out_of_range = 10,
	command_unavailable = 11,
	property_unavailable = 12,
	property_not_found = 14,
	command_not_found = 15,
	not_a_property = 16,
	no_get = 17,
	no_set = 18,
	not_a_command = 19,
	config_changed = 20,
	param_prop_not_found = 21,
	param_not_found = 22,
};

static_assert(static_cast<int>(Status::ok) == MF4410_OK);
static_assert(static_cast<int>(Status::connect_failed) == MF4410_ERR_CONNECT);
static_assert(static_cast<int>(Status::send_failed) == MF4410_ERR_SEND);
static_assert(static_cast<int>(Status::receive_failed) == MF4410_ERR_RECEIVE);
static_assert(static_cast<int>(Status::timeout) == MF4410_ERR_TIMEOUT);
static_assert(static_cast<int>(Status::server_down) == MF4410_ERR_SERVER_DOWN);
static_assert(static_cast<int>(Status::no_system) == MF4410_ERR_NO_SYSTEM);
static_assert(static_cast<int>(Status::no_slot) == MF4410_ERR_NO_SLOT);
static_assert(static_cast<int>(Status::link_type) == MF4410_ERR_LINK_TYPE);
static_assert(static_cast<int>(Status::no_memory) == MF4410_ERR_NO_MEMORY);
static_assert(static_cast<int>(Status::out_of_range) == MF4410_ERR_OUT_OF_RANGE);
static_assert(static_cast<int>(Status::command_unavailable) == MF4410_ERR_COMMAND_UNAVAILABLE);
static_assert(static_cast<int>(Status::property_unavailable) == MF4410_ERR_PROPERTY_UNAVAILABLE);
static_assert(static_cast<int>(Status::property_not_found) == MF4410_ERR_PROPERTY_NOT_FOUND);
static_assert(static_cast<int>(Status::command_not_found) == MF4410_ERR_COMMAND_NOT_FOUND);
static_assert(static_cast<int>(Status::not_a_property) == MF4410_ERR_NOT_A_PROPERTY);
static_assert(static_cast<int>(Status::no_get) == MF4410_ERR_NO_GET);
static_assert(static_cast<int>(Status::no_set) == MF4410_ERR_NO_SET);
static_assert(static_cast<int>(Status::not_a_command) == MF4410_ERR_NOT_A_COMMAND);
static_assert(static_cast<int>(Status::config_changed) == MF4410_ERR_CONFIG_CHANGED);
static_assert(static_cast<int>(Status::param_prop_not_found) == MF4410_ERR_PARAM_PROP_NOT_FOUND);
static_assert(static_cast<int>(Status::param_not_found) == MF4410_ERR_PARAM_NOT_FOUND);

constexpr Mf4410Status ToC(Status status) noexcept
{
	return static_cast<Mf4410Status>(status);
}

// Texts that go with more than one code, or with none of the table.
inline constexpr std::string_view kTextOk = "ok";
inline constexpr std::string_view kTextNoSystem = "System NOT Present";
inline constexpr std::string_view kTextNoMemoryForCache = "User Memory not sufficient:Please MAKE LOGOUT";
inline constexpr std::string_view kTextMalformedReply = "Malformed reply from server";
inline constexpr std::string_view kTextNoMoreLogins = "NO MORE Login are permitted";
inline constexpr std::string_view kTextNoMemoryForLogin = "NO MORE MEMORY FOR LOGIN";
// An exception other than a failed allocation escaped the library's work
// (code 11, whose other use is a command the library cannot send).
inline constexpr std::string_view kTextInternalError = "Internal library error";

// The fixed text of a library code, exactly as the crate's users know it
// (misspellings included).  Codes 1 to 3 have the format of OsErrorText; code
// 9 gives the text of a failed exchange (kTextNoMemoryForCache is the other);
// ok gives "ok"; no_system gives "System NOT Present".
std::string_view StatusText(Status status) noexcept;

} // namespace mf4410::session

#endif // MF4410_PROTOCOL_SRC_SESSION_STATUS_H
