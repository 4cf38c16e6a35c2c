/*
 * Serves crate commands for a connection. parse_request splits a payload into command name,
 * session key and arguments. handle_request then optionally advances the simulation, dispatches
 * through the command table or the property table, and records the command as the connection's
 * last one, which the two-step commands rely on. build_reply frames the status, message and data
 * for the return trip. Handlers read arguments with wire::Reader, write reply data with
 * wire::Writer, and change the crate and mainframe held in the shared ServiceState. The Connection
 * holds the session key, user and login time.
 */
#include "service.hpp"

#include <algorithm>
#include <ctime>
#include <string_view>
#include <unordered_map>

#include "socket.hpp"
#include "wire.hpp"

namespace cratesim {
namespace {

// A longer command name makes the header malformed, and its echo is cut to this length.
constexpr std::size_t kMaxCommandLength = 32;

// The outcome of one command: a status, its message and the reply data.
struct Outcome {
	CrateStatus status = CrateStatus::ok;
	std::string message = "ok";
	std::optional<Bytes> data;
};

Outcome fail(CrateStatus status, std::string message)
{
	return {status, std::move(message), std::nullopt};
}
Outcome malformed()
{
	return fail(CrateStatus::malformed_request, "Malformed request");
}
Outcome succeed()
{
	// A default Outcome is ok with message "ok" and no data, so the reply carries no data part.
	return {};
}
Outcome succeed(Bytes data)
{
	return {CrateStatus::ok, "ok", std::move(data)};
}

// Holds references, so handlers change the shared state and the calling connection in place.
struct Context {
	ServiceState &state;
	Connection &connection;
	Crate &crate() { return state.crate; }
	Mainframe &mainframe() { return state.crate.mainframe; }
};

using Handler = Outcome (*)(Context &, wire::Reader &);

// ---- lookups ---------------------------------------------------------------

Board *board_at(Crate &crate, std::uint16_t slot)
{
	// Returns null both for a slot beyond the crate and for an empty slot; callers that must tell
	// these apart check the size first.
	if (slot >= crate.slots.size() || !crate.slots[slot])
		return nullptr;
	return &*crate.slots[slot];
}

bool value_in_range(const ParamDesc &desc, std::uint32_t raw)
{
	// Applies the same signed or unsigned reading as Param. Switches accept only 0 or 1, and
	// status words and other types accept any word. With limits -100 and 100 on a signed numeric,
	// raw 0xFFFFFFFF reads as -1 and passes.
	switch (desc.type) {
	case ParamType::on_off: return raw <= 1;
	case ParamType::numeric:
		// The client reads a raw value as unsigned when the divide flag is set.
		if (desc.divide != 0 && !desc.is_signed)
			return raw >= static_cast<std::uint32_t>(desc.minimum) && raw <= static_cast<std::uint32_t>(desc.maximum);
		return static_cast<std::int32_t>(raw) >= desc.minimum && static_cast<std::int32_t>(raw) <= desc.maximum;
	default: return true;
	}
}

// Reads "n ':' n 16-bit numbers" and requires the end of the request behind them.
bool read_counted_u16_list(wire::Reader &in, std::vector<std::uint16_t> &values)
{
	std::uint16_t count = 0;
	// The final at_end check refuses any bytes left over after the list.
	return in.u16(count) && in.colon() && in.u16_list(count, values) && in.at_end();
}

bool read_counted_u32_list(wire::Reader &in, std::vector<std::uint32_t> &values)
{
	std::uint16_t count = 0;
	return in.u16(count) && in.colon() && in.u32_list(count, values) && in.at_end();
}

// Resolves every channel of `channels` on `board`, or says why one fails.
std::optional<Outcome> check_channels(const Board &board, const std::vector<std::uint16_t> &channels)
{
	// Stops at the first index beyond the board. Duplicate indices pass and are later handled once
	// per occurrence.
	for (auto channel : channels)
		if (channel >= board.channels.size())
			return fail(CrateStatus::no_channel, "Channel not present");
	return std::nullopt;
}

// ---- session ---------------------------------------------------------------

std::uint32_t new_session_key(ServiceState &state)
{
	// The range starts at 1, so a key is never 0. Draws are repeated until no listed connection
	// holds the key.
	std::uniform_int_distribution<std::uint32_t> any_key(1, 0xFFFFFFFFu);
	for (;;) {
		const std::uint32_t key = any_key(state.random);
		const bool taken = std::any_of(state.connections.begin(), state.connections.end(),
		                               [key](const Connection *c) { return c->session_key == key; });
		if (!taken)
			return key;
	}
}

std::string time_of_day()
{
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	// localtime_r is the reentrant POSIX form; the format gives eight characters such as
	// "14.03.59".
	localtime_r(&now, &local);
	char text[16];
	std::strftime(text, sizeof text, "%H.%M.%S", &local);
	return text;
}

Outcome login(Context &context, wire::Reader &in)
{
	std::string user;
	// The user name ends at the first ':', while the password is every byte after it, including
	// any further ':'.
	if (!in.text_to_colon(user) || !in.colon())
		return malformed();
	const auto password_bytes = in.rest();
	const std::string password(password_bytes.begin(), password_bytes.end());
	const Credentials &expected = context.state.credentials;
	// The existing session is dropped before the check, so a refused login leaves the connection
	// logged out.
	context.connection.session_key.reset();
	if (user != expected.user || password != expected.password)
		return fail(CrateStatus::login_refused, "Login refused: wrong user name or password");
	const std::uint32_t key = new_session_key(context.state);
	context.connection.session_key = key;
	context.connection.user = user;
	// Repeatable mode uses a fixed time so that replies are the same on every run.
	context.connection.login_time = context.state.repeatable ? "00.00.00" : time_of_day();
	return succeed(wire::Writer().u32(key).take());
}

Outcome logout(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	// The connection stays listed in the state, but GETACTLOG skips it once the key is cleared.
	context.connection.session_key.reset();
	return succeed();
}

// ---- configuration ---------------------------------------------------------

// The descriptor table of GETSYSINFO: equal descriptors share one entry.
class DescriptorTable
{
public:
	// Compares with ParamDesc equality, and the first occurrence fixes the index. All Pw switches
	// with the same texts share one entry, while voltages with different maxima get separate ones.
	std::uint16_t index_of(const ParamDesc &desc)
	{
		for (std::size_t i = 0; i < descs_.size(); ++i)
			if (descs_[i] == desc)
				return static_cast<std::uint16_t>(i);
		descs_.push_back(desc);
		return static_cast<std::uint16_t>(descs_.size() - 1);
	}
	const std::vector<ParamDesc> &descs() const { return descs_; }

private:
	std::vector<ParamDesc> descs_;
};

void write_descriptor(wire::Writer &out, const ParamDesc &desc)
{
	// The type goes in the high 16 bits, with 0x8000 marking a writable parameter and 0x4000 a
	// signed one.
	std::uint32_t flags = static_cast<std::uint32_t>(desc.type) << 16;
	if (desc.writable)
		flags |= 0x8000u;
	if (desc.is_signed)
		flags |= 0x4000u;
	out.fixed_text(desc.name, kMaxParamNameLength + 1).u32(flags);
	// A switch sends its two state texts and a zero word in place of the range, scale and unit
	// fields.
	if (desc.type == ParamType::on_off) {
		out.fixed_text(desc.on_text, kMaxStateTextLength).fixed_text(desc.off_text, kMaxStateTextLength).u16(0);
		return;
	}
	out.u32(static_cast<std::uint32_t>(desc.minimum))
	    .u32(static_cast<std::uint32_t>(desc.maximum))
	    .u16(desc.divide)
	    .u16(desc.scale)
	    .u16(static_cast<std::uint16_t>(desc.unit))
	    .u16(static_cast<std::uint16_t>(desc.exponent))
	    .u16(0);
}

void write_index_list(wire::Writer &out, DescriptorTable &table, const ParamList &list)
{
	// Each list is written as count ':' descriptor indices ':'.
	out.u16(static_cast<std::uint16_t>(list.params.size())).colon();
	for (const auto &param : list.params)
		out.u16(table.index_of(param.desc));
	out.colon();
}

Outcome get_sys_info(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	std::vector<std::uint16_t> occupied;
	for (std::size_t slot = 0; slot < context.crate().slots.size(); ++slot)
		if (context.crate().slots[slot])
			occupied.push_back(static_cast<std::uint16_t>(slot));

	// The blocks go to a separate writer because the table only fills while the boards are walked,
	// yet it must come before the blocks in the reply. Each board contributes its own list
	// followed by one list per channel.
	DescriptorTable table;
	wire::Writer blocks;
	for (auto slot : occupied) {
		const Board &board = *context.crate().slots[slot];
		write_index_list(blocks, table, board.params);
		for (const auto &channel : board.channels)
			write_index_list(blocks, table, channel.params);
	}

	wire::Writer out;
	// Reply layout: descriptor count ':' descriptors ':' slot count ':' slots ':' channel counts
	// ':' blocks.
	out.u16(static_cast<std::uint16_t>(table.descs().size())).colon();
	for (const auto &desc : table.descs())
		write_descriptor(out, desc);
	out.colon().u16(static_cast<std::uint16_t>(occupied.size())).colon();
	for (auto slot : occupied)
		out.u16(slot);
	out.colon();
	for (auto slot : occupied)
		out.u16(static_cast<std::uint16_t>(context.crate().slots[slot]->channels.size()));
	out.colon().bytes(blocks.payload());
	return succeed(out.take());
}

void write_identity(wire::Writer &out, const Board &board)
{
	out.text(board.model).colon().text(board.description).colon().u16(board.serial).colon().u16(board.firmware);
}

Outcome test_board_presence(Context &context, wire::Reader &in)
{
	std::uint16_t slot = 0;
	if (!in.u16(slot) || !in.at_end())
		return malformed();
	// A slot beyond the crate is an error, but an empty slot inside it succeeds with an empty
	// identity.
	if (slot >= context.crate().slots.size())
		return fail(CrateStatus::no_slot, "Slot not present");
	wire::Writer out;
	if (const Board *board = board_at(context.crate(), slot))
		write_identity(out, *board);
	else
		write_identity(out, Board{}); // an empty slot: empty texts and zeros
	return succeed(out.take());
}

Outcome get_crate_map(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	wire::Writer out;
	// The slot count comes first; each slot then adds ':' and either its identity or a single zero
	// byte.
	out.u16(static_cast<std::uint16_t>(context.crate().slots.size()));
	for (const auto &slot : context.crate().slots) {
		out.colon();
		if (slot)
			write_identity(out, *slot);
		else
			out.u8(0);
	}
	return succeed(out.take());
}

// One crate; one board word per slot, in slot order, so that board word i is
// the board of slot i (0 channels for an empty slot).
Outcome get_sys_comp(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	const auto &slots = context.crate().slots;
	wire::Writer out;
	// Only the low 8 bits of the slot count are sent, inside a 16-bit field.
	out.u8(1).colon().u16(static_cast<std::uint16_t>(slots.size() & 0xFF)).colon();
	for (const auto &slot : slots)
		out.u32(slot ? static_cast<std::uint32_t>(slot->channels.size()) : 0u);
	return succeed(out.take());
}

// ---- channel names and values ----------------------------------------------

Outcome get_channel_names(Context &context, wire::Reader &in)
{
	std::uint16_t slot = 0;
	std::vector<std::uint16_t> channels;
	if (!in.u16(slot) || !in.colon() || !read_counted_u16_list(in, channels))
		return malformed();
	const Board *board = board_at(context.crate(), slot);
	if (!board)
		return fail(CrateStatus::no_slot, "Slot not present");
	if (auto failure = check_channels(*board, channels))
		return *failure;
	wire::Writer out;
	for (auto channel : channels)
		out.text(board->channels[channel].name).u8(0);
	return succeed(out.take());
}

// SETCHNAME carries slot ':' name ':' n ':' channels. A name may itself hold
// ':', so the name ends at the first ':' behind which the rest fits exactly.
Outcome set_channel_name(Context &context, wire::Reader &in)
{
	std::uint16_t slot = 0;
	if (!in.u16(slot) || !in.colon())
		return malformed();
	const auto rest = in.rest();
	std::optional<std::string> name;
	std::vector<std::uint16_t> channels;
	// Tries each ':' from the left as the end of the name, and the first split whose tail parses
	// as a complete counted list wins. An argument that starts with ':' gives an empty name.
	for (std::size_t at = 0; at < rest.size() && !name; ++at) {
		if (rest[at] != wire::kSeparator)
			continue;
		wire::Reader tail(rest.subspan(at + 1));
		if (read_counted_u16_list(tail, channels))
			name.emplace(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(at));
	}
	if (!name || name->find('\0') != std::string::npos)
		return malformed();
	// The length is checked before the slot lookup, so an overlong name reports out of range even
	// for an absent slot.
	if (name->size() > kMaxChannelNameLength)
		return fail(CrateStatus::out_of_range, "Value out of range");
	Board *board = board_at(context.crate(), slot);
	if (!board)
		return fail(CrateStatus::no_slot, "Slot not present");
	if (auto failure = check_channels(*board, channels))
		return *failure;
	for (auto channel : channels)
		board->channels[channel].name = *name;
	return succeed();
}

Outcome get_channel_param(Context &context, wire::Reader &in)
{
	std::uint16_t slot = 0;
	std::string name;
	std::vector<std::uint16_t> channels;
	if (!in.u16(slot) || !in.colon() || !in.text_to_colon(name) || !in.colon() || !read_counted_u16_list(in, channels))
		return malformed();
	const Board *board = board_at(context.crate(), slot);
	if (!board)
		return fail(CrateStatus::no_slot, "Slot not present");
	if (auto failure = check_channels(*board, channels))
		return *failure;
	wire::Writer out;
	for (auto channel : channels) {
		const Param *param = board->channels[channel].params.find(name);
		// On the first channel without the parameter the whole request fails; values already
		// written are dropped because a failure carries no data.
		if (!param)
			return fail(CrateStatus::no_param, "Parameter not present");
		out.u32(param->value);
	}
	return succeed(out.take());
}

// A power-on clears the channel's latched trips, as the operator expects.
void apply_channel_write(Channel &channel, Param &param, std::uint32_t raw)
{
	// The value is stored first; switching Pw on then clears the latched trip bits in Status and
	// resets the over-current timer.
	param.value = raw;
	if (param.desc.name == "Pw" && raw == 1) {
		if (Param *status = channel.params.find("Status"))
			status->value &=
			    ~(channel_status::internal_trip | channel_status::external_trip | channel_status::over_current);
		channel.over_current_seconds = 0.0;
	}
}

Outcome set_channel_param(Context &context, wire::Reader &in)
{
	std::uint16_t slot = 0;
	std::string name;
	std::uint32_t raw = 0;
	std::vector<std::uint16_t> channels;
	if (!in.u16(slot) || !in.colon() || !in.text_to_colon(name) || !in.colon() || !in.u32(raw) || !in.colon() ||
	    !read_counted_u16_list(in, channels))
		return malformed();
	Board *board = board_at(context.crate(), slot);
	if (!board)
		return fail(CrateStatus::no_slot, "Slot not present");
	if (auto failure = check_channels(*board, channels))
		return *failure;
	// Check every channel before changing any, so that a refused write changes nothing.
	for (auto channel : channels) {
		const Param *param = board->channels[channel].params.find(name);
		if (!param)
			return fail(CrateStatus::no_param, "Parameter not present");
		if (!param->desc.writable)
			return fail(CrateStatus::read_only, "Parameter is read-only");
		if (!value_in_range(param->desc, raw))
			return fail(CrateStatus::out_of_range, "Value out of range");
	}
	// The lookup cannot fail here because the first pass found the name on every listed channel.
	for (auto channel : channels) {
		Channel &target = board->channels[channel];
		apply_channel_write(target, *target.params.find(name), raw);
	}
	return succeed();
}

Outcome get_board_param(Context &context, wire::Reader &in)
{
	std::string name;
	std::vector<std::uint16_t> slots;
	if (!in.text_to_colon(name) || !in.colon() || !read_counted_u16_list(in, slots))
		return malformed();
	wire::Writer out;
	for (auto slot : slots) {
		// An empty slot and a slot beyond the crate both report no_slot.
		const Board *board = board_at(context.crate(), slot);
		if (!board)
			return fail(CrateStatus::no_slot, "Slot not present");
		const Param *param = board->params.find(name);
		if (!param)
			return fail(CrateStatus::no_param, "Parameter not present");
		out.u32(param->value);
	}
	return succeed(out.take());
}

// ---- system properties -----------------------------------------------------

Outcome text_reply(std::string_view text)
{
	return succeed(wire::Writer().text(text).take());
}

Outcome get_active_sessions(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	std::vector<const Connection *> sessions;
	for (const Connection *c : context.state.connections)
		if (c->session_key)
			sessions.push_back(c);
	wire::Writer out;
	out.u16(static_cast<std::uint16_t>(sessions.size())).colon();
	// Sessions are numbered from 1 in connection order. Each entry is number ':' user ':' peer ':'
	// "TCP/IP since" time, a newline and ':'.
	for (std::size_t i = 0; i < sessions.size(); ++i) {
		const Connection &c = *sessions[i];
		out.text(std::to_string(i + 1)).colon().text(c.user).colon().text(c.peer).colon();
		out.text("TCP/IP since " + c.login_time).u8('\n').colon();
	}
	return succeed(out.take());
}

Outcome get_system_name(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	return text_reply(context.mainframe().model_name + "," + context.mainframe().symbolic_name);
}

// Reads the one text argument of a text property's set command.
bool read_text_argument(wire::Reader &in, std::string &text)
{
	// Takes every remaining byte, accepts empty text and refuses text that holds a zero byte.
	const auto rest = in.rest();
	text.assign(rest.begin(), rest.end());
	return text.find('\0') == std::string::npos;
}

Outcome set_system_name(Context &context, wire::Reader &in)
{
	std::string name;
	if (!read_text_argument(in, name))
		return malformed();
	// A comma is refused because GETSYSNAME joins the model and symbolic names with ','. The
	// joined text must fit kMaxSystemNameText: with a five-character model name, a name may use up
	// to that limit minus 6.
	if (name.find(',') != std::string::npos ||
	    context.mainframe().model_name.size() + 1 + name.size() > kMaxSystemNameText)
		return fail(CrateStatus::out_of_range, "Value out of range");
	context.mainframe().symbolic_name = name;
	return succeed();
}

// The 16-bit value of SETGENCFG and SETRSFLAGCFG comes as high byte ':' low
// byte; the crate keeps the low byte.
bool read_split_byte(wire::Reader &in, std::uint8_t &value)
{
	std::span<const std::uint8_t> high, low;
	if (!in.bytes(1, high) || !in.colon() || !in.bytes(1, low) || !in.at_end())
		return false;
	// The high byte is read only to check the form and is then dropped.
	value = low[0];
	return true;
}

// The crate's system properties, each with a getter and, if it can be written,
// a setter.
struct PropertyCommand {
	// An empty set name marks a read-only property; dispatch never looks up an empty command,
	// because an empty name fails the header check first.
	std::string_view get;
	std::string_view set;
	Bytes (*read)(const Mainframe &);
	// Stores the argument; false for an argument of the wrong form.
	bool (*write)(Mainframe &, wire::Reader &);
	// Rejects a well-formed but unacceptable text value (null: any text).
	bool (*accept)(const std::string &);
};

Bytes byte_data(std::uint8_t value)
{
	return wire::Writer().u8(value).take();
}
Bytes word_data(std::uint16_t value)
{
	return wire::Writer().u16(value).take();
}
Bytes text_data(std::string_view text)
{
	return wire::Writer().text(text).take();
}
template <std::size_t N>
Bytes signed_bytes_data(const std::array<std::int8_t, N> &values)
{
	// Each value goes out as its two's-complement byte, so -1 is sent as 0xFF.
	wire::Writer out;
	for (auto v : values)
		out.u8(static_cast<std::uint8_t>(v));
	return out.take();
}

bool write_word(wire::Reader &in, std::uint16_t &target)
{
	std::uint16_t value = 0;
	if (!in.u16(value) || !in.at_end())
		return false;
	target = value;
	return true;
}

bool write_text(wire::Reader &in, std::string &target)
{
	std::string text;
	if (!read_text_argument(in, text))
		return false;
	target = text;
	return true;
}

bool short_text(const std::string &text)
{
	return text.size() <= kMaxPropertyText;
}
bool ipv4_text(const std::string &text)
{
	return net::is_ipv4(text);
}

const PropertyCommand kProperties[] = {
    {"GETSWREL", "", [](const Mainframe &m) { return text_data(m.software_release); }, nullptr, nullptr},
    {"GETGENCFG", "SETGENCFG", [](const Mainframe &m) { return byte_data(m.general_signal_config); },
     [](Mainframe &m, wire::Reader &in) { return read_split_byte(in, m.general_signal_config); }, nullptr},
    {"GETFPIN", "", [](const Mainframe &m) { return word_data(m.front_panel_in); }, nullptr, nullptr},
    {"GETFPOUT", "", [](const Mainframe &m) { return word_data(m.front_panel_out); }, nullptr, nullptr},
    {"GETRSFLAGCFG", "SETRSFLAGCFG", [](const Mainframe &m) { return byte_data(m.reset_flag_config); },
     [](Mainframe &m, wire::Reader &in) { return read_split_byte(in, m.reset_flag_config); }, nullptr},
    {"GETRSFLAG", "", [](const Mainframe &m) { return byte_data(m.reset_flag); }, nullptr, nullptr},
    {"GETHVPSM", "", [](const Mainframe &m) { return signed_bytes_data(m.hv_power_supply_state); }, nullptr, nullptr},
    {"GETFANSTAT", "",
     [](const Mainframe &m) {
	     // Sends one state byte and a 16-bit speed for each fan, in order.
	     wire::Writer out;
	     for (const auto &fan : m.fans)
		     out.u8(static_cast<std::uint8_t>(fan.state)).u16(fan.speed_rpm);
	     return out.take();
     },
     nullptr, nullptr},
    {"GETCLKFREQ", "", [](const Mainframe &m) { return byte_data(static_cast<std::uint8_t>(m.clock_frequency)); },
     nullptr, nullptr},
    {"GETHVCLKCFG", "", [](const Mainframe &m) { return signed_bytes_data(m.hv_clock_config); }, nullptr, nullptr},
    {"GETIPADDR", "SETIPADDR", [](const Mainframe &m) { return text_data(m.ip_address); },
     [](Mainframe &m, wire::Reader &in) { return write_text(in, m.ip_address); }, ipv4_text},
    {"GETIPNETMSK", "SETIPNETMSK", [](const Mainframe &m) { return text_data(m.ip_netmask); },
     [](Mainframe &m, wire::Reader &in) { return write_text(in, m.ip_netmask); }, ipv4_text},
    {"GETIPGWY", "SETIPGWY", [](const Mainframe &m) { return text_data(m.ip_gateway); },
     [](Mainframe &m, wire::Reader &in) { return write_text(in, m.ip_gateway); }, ipv4_text},
    {"GETRS232PARAM", "SETRS232PARAM", [](const Mainframe &m) { return text_data(m.rs232_params); },
     [](Mainframe &m, wire::Reader &in) { return write_text(in, m.rs232_params); }, short_text},
    {"GETKBUSCRNUM", "SETKBUSCRNUM", [](const Mainframe &m) { return word_data(m.kbus_crate_number); },
     [](Mainframe &m, wire::Reader &in) { return write_word(in, m.kbus_crate_number); }, nullptr},
};

const PropertyCommand *find_property(std::string_view command, bool setter)
{
	for (const auto &property : kProperties)
		if ((setter ? property.set : property.get) == command)
			return &property;
	return nullptr;
}

Outcome get_property(Context &context, const PropertyCommand &property, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	return succeed(property.read(context.mainframe()));
}

Outcome set_property(Context &context, const PropertyCommand &property, wire::Reader &in)
{
	// When an accept check exists, the text is validated before the write is attempted.
	if (property.accept) {
		std::string text;
		if (!read_text_argument(in, text))
			return malformed();
		if (!property.accept(text))
			return fail(CrateStatus::out_of_range, "Value out of range");
	}
	// The write goes to a copy that replaces the mainframe only on success, so a malformed
	// argument changes nothing.
	Mainframe changed = context.mainframe();
	if (!property.write(changed, in))
		return malformed();
	context.mainframe() = std::move(changed);
	return succeed();
}

// ---- commands --------------------------------------------------------------

void for_each_channel(Crate &crate, void (*action)(Channel &))
{
	// Empty slots are skipped.
	for (auto &slot : crate.slots)
		if (slot)
			for (auto &channel : slot->channels)
				action(channel);
}

void set_raw(ParamList &params, std::string_view name, std::uint32_t raw)
{
	// Does nothing when the channel lacks the parameter.
	if (Param *param = params.find(name))
		param->value = raw;
}

// The second step of a two-step command runs only right after its first step.
Outcome second_step(Context &context, std::string_view first_step, void (*action)(Channel &))
{
	// last_command is stored after every request, whether it succeeded or not, so any request in
	// between breaks the pair. KILL_1, GETSYSNAME, KILL_2 fails, and a first step sent on another
	// connection does not count.
	if (context.connection.last_command != first_step)
		return fail(CrateStatus::sequence_error, std::string(first_step) + " expected first");
	for_each_channel(context.crate(), action);
	return succeed();
}

Outcome first_step(Context &, wire::Reader &in)
{
	return in.at_end() ? succeed() : malformed();
}

Outcome kill_all(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	return second_step(context, "KILL_1", [](Channel &channel) {
		// Only the on and ramping bits of Status are cleared; alarm and trip bits stay as they
		// are.
		set_raw(channel.params, "Pw", 0);
		set_raw(channel.params, "VMon", 0);
		set_raw(channel.params, "IMon", 0);
		if (Param *status = channel.params.find("Status"))
			status->value &= ~(channel_status::on | channel_status::ramping_up | channel_status::ramping_down);
	});
}

Outcome clear_alarms(Context &context, wire::Reader &in)
{
	if (!in.at_end())
		return malformed();
	return second_step(context, "CLRALARM_1", [](Channel &channel) {
		if (Param *status = channel.params.find("Status"))
			status->value &= ~channel_status::alarms;
		channel.over_current_seconds = 0.0;
	});
}

// ---- groups ----------------------------------------------------------------

Outcome get_group(Context &context, wire::Reader &in)
{
	std::uint16_t group = 0;
	if (!in.u16(group) || !in.at_end())
		return malformed();
	const auto &groups = context.mainframe().groups;
	const auto found = groups.find(group);
	wire::Writer out;
	// An unknown group is not an error; it replies with a count of 0 and no members.
	if (found == groups.end()) {
		out.u16(0).colon();
	} else {
		out.u16(static_cast<std::uint16_t>(found->second.size())).colon();
		for (auto member : found->second)
			out.u32(member);
	}
	return succeed(out.take());
}

Outcome add_to_group(Context &context, wire::Reader &in)
{
	std::uint16_t group = 0;
	std::vector<std::uint32_t> members;
	if (!in.u16(group) || !in.colon() || !read_counted_u32_list(in, members))
		return malformed();
	// operator[] creates an empty entry for a new group even when no member is added.
	auto &list = context.mainframe().groups[group];
	for (auto member : members)
		if (std::find(list.begin(), list.end(), member) == list.end()) {
			// Members that are already present are skipped. When the limit is reached, members
			// added earlier in the same request stay in the group.
			if (list.size() >= kMaxGroupMembers)
				return fail(CrateStatus::out_of_range, "Value out of range");
			list.push_back(member);
		}
	return succeed();
}

Outcome remove_from_group(Context &context, wire::Reader &in)
{
	std::uint16_t group = 0;
	std::vector<std::uint32_t> members;
	if (!in.u16(group) || !in.colon() || !read_counted_u32_list(in, members))
		return malformed();
	auto &groups = context.mainframe().groups;
	const auto found = groups.find(group);
	if (found == groups.end())
		return succeed();
	auto &list = found->second;
	// Members that are absent are ignored, and an emptied group is erased, so GETGRPCOMP then
	// reports 0.
	for (auto member : members)
		list.erase(std::remove(list.begin(), list.end(), member), list.end());
	if (list.empty())
		groups.erase(found);
	return succeed();
}

const std::unordered_map<std::string_view, Handler> &command_table()
{
	// A static local is built once, on first use.
	static const std::unordered_map<std::string_view, Handler> table = {
	    {"LOGIN", login},
	    {"LOGOUT", logout},
	    {"GETSYSINFO", get_sys_info},
	    {"TSTBDPRES", test_board_presence},
	    {"GETCRATEMAP", get_crate_map},
	    {"GETSYSCOMP", get_sys_comp},
	    {"GETCHNAME", get_channel_names},
	    {"SETCHNAME", set_channel_name},
	    {"GETCHPARAM", get_channel_param},
	    {"SETCHPARAM", set_channel_param},
	    {"GETBDPARAM", get_board_param},
	    {"GETACTLOG", get_active_sessions},
	    {"GETSYSNAME", get_system_name},
	    {"SETSYSNAME", set_system_name},
	    {"KILL_1", first_step},
	    {"KILL_2", kill_all},
	    {"CLRALARM_1", first_step},
	    {"CLRALARM_2", clear_alarms},
	    {"GETGRPCOMP", get_group},
	    {"ADDCHTOGRP", add_to_group},
	    {"REMCHFROMGRP", remove_from_group},
	};
	return table;
}

Outcome dispatch(Context &context, const Request &request)
{
	if (!request.header_ok)
		return malformed();
	wire::Reader in(request.arguments);
	const auto &table = command_table();
	const auto handler = table.find(request.command);
	const PropertyCommand *getter = find_property(request.command, false);
	const PropertyCommand *setter = find_property(request.command, true);
	// Unknown commands are refused before the login check, so a client that is not logged in still
	// learns that a command is unknown.
	if (handler == table.end() && !getter && !setter)
		return fail(CrateStatus::unknown_command, "Unknown command");
	// Every command except LOGIN needs a session on this connection whose key equals the key in
	// the request.
	if (request.command != "LOGIN" &&
	    (!context.connection.session_key || *context.connection.session_key != request.key))
		return fail(CrateStatus::not_logged_in, "Not logged in");
	if (getter)
		return get_property(context, *getter, in);
	if (setter)
		return set_property(context, *setter, in);
	return handler->second(context, in);
}

bool is_command_character(std::uint8_t c)
{
	return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

Request parse_request(std::span<const std::uint8_t> payload)
{
	Request request;
	wire::Reader in(payload);
	std::string name;
	// The result is not checked here; the name checks below decide whether the header is usable.
	in.text_to_colon(name);
	request.header_ok = !name.empty() && name.size() <= kMaxCommandLength &&
	                    std::all_of(name.begin(), name.end(),
	                                [](char c) { return is_command_character(static_cast<std::uint8_t>(c)); });
	// Keep the echo printable whatever the client sent.
	if (name.size() > kMaxCommandLength)
		name.resize(kMaxCommandLength);
	// Replacing bytes outside printable ASCII with '?' keeps the echoed command printable.
	for (char &c : name)
		if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
			c = '?';
	request.command = name;
	if (!request.header_ok)
		return request;

	// LOGIN carries no key: its header is just "LOGIN:" followed by the arguments.
	if (name == "LOGIN") {
		request.header_ok = in.colon();
		request.arguments = in.rest();
		return request;
	}
	// Every other command carries name ':' and four key bytes, then either ':' with arguments or
	// the end of the payload.
	std::span<const std::uint8_t> key;
	if (!in.colon() || !in.bytes(4, key)) {
		request.header_ok = false;
		return request;
	}
	// The raw bytes are kept so that the reply echoes the key exactly as sent, and the decoded
	// word is what gets compared with the session key.
	std::copy(key.begin(), key.end(), request.key_bytes.begin());
	wire::Reader key_reader(key);
	key_reader.u32(request.key);
	// A command with arguments closes its header with ':'; GETSYSINFO does so
	// with no argument behind it.
	if (!in.at_end() && !in.colon())
		request.header_ok = false;
	request.arguments = in.rest();
	return request;
}

Bytes build_reply(const Request &request, std::int16_t status, std::string_view message, const Bytes *data)
{
	wire::Writer out;
	// Reply layout: command ':' [key ':'] status ':' message [':' data], with the key left out for
	// LOGIN.
	out.text(request.command).colon();
	if (request.command != "LOGIN")
		out.bytes(request.key_bytes).colon();
	out.u16(static_cast<std::uint16_t>(status)).colon().text(message);
	if (data)
		out.colon().bytes(*data);
	return out.take();
}

Bytes handle_request(ServiceState &state, Connection &connection, const Request &request)
{
	// The crate only advances when a request arrives, by the real time elapsed since the previous
	// step, and only while simulation is on and no test clock is set.
	if (state.simulation && !state.test_clock) {
		const auto now = std::chrono::steady_clock::now();
		simulate(state.crate, std::chrono::duration<double>(now - state.last_step).count(), state.random);
		state.last_step = now;
	}
	Context context{state, connection};
	const Outcome outcome = dispatch(context, request);
	// Recording the command after dispatch lets second_step see the previous command, and it
	// happens whatever the outcome.
	connection.last_command = request.command;
	// Data is sent only with an ok status.
	return build_reply(request, static_cast<std::int16_t>(outcome.status), outcome.message,
	                   outcome.status == CrateStatus::ok && outcome.data ? &*outcome.data : nullptr);
}

} // namespace cratesim
