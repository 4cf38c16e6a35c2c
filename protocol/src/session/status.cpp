/*
 * Gives each library status code its fixed text. Codes 1 to 3 share a printf format with %d that
 * is not filled here; the text actually stored for them comes from OsErrorText with the operating
 * system's error number. The other codes map one to one, and code 13 has no enumerator, so it has
 * no text here.
 */
#include "session/status.h"

namespace mf4410::session {

std::string_view StatusText(Status status) noexcept
{
	switch (status) {
	case Status::ok: return kTextOk;
	case Status::connect_failed:
	case Status::send_failed:
	case Status::receive_failed: return "Operating System Error: %d";
	case Status::timeout: return "Timeout from server";
	case Status::server_down: return "QDX server down";
	case Status::no_system: return kTextNoSystem;
	case Status::no_slot: return "Slot NOT Present";
	case Status::link_type: return "Communication on the RS232 device is not yet avalaible";
	case Status::no_memory: return "User Memory not sufficient for communication";
	case Status::out_of_range: return "Value out of range";
	case Status::command_unavailable: return "Execute command not yet avalaible";
	case Status::property_unavailable: return "Property yet not avalaible";
	case Status::property_not_found: return "Property not found";
	case Status::command_not_found: return "Execute command not found";
	case Status::not_a_property: return "No System Property";
	case Status::no_get: return "No Get Property";
	case Status::no_set: return "No Set Property";
	case Status::not_a_command: return "No Execute Command";
	case Status::config_changed: return "System configuration is change";
	case Status::param_prop_not_found: return "Param Property Not Found";
	case Status::param_not_found: return "Param Not Found";
	}
	// Reached only for a value cast in from an integer that matches no enumerator; the empty view
	// then becomes an empty message.
	return {};
}

} // namespace mf4410::session
