#include "cratesim/crate_file.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace cratesim {
namespace {

using nlohmann::json;

[[noreturn]] void refuse(const std::string &where, const std::string &what)
{
	throw std::runtime_error("crate file: " + where + ": " + what);
}

// An integer member of `object` within the range of T, or `fallback`.
template <typename T>
T integer(const json &object, const char *key, T fallback, const std::string &where)
{
	if (!object.contains(key))
		return fallback;
	const json &value = object.at(key);
	if (!value.is_number_integer())
		refuse(where, std::string(key) + " must be an integer");
	const auto number = value.get<std::int64_t>();
	if (number < std::numeric_limits<T>::min() || number > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
		refuse(where, std::string(key) + " is out of range");
	return static_cast<T>(number);
}

std::string text(const json &object, const char *key, std::string fallback, const std::string &where,
                 std::size_t max_length = std::string::npos)
{
	if (!object.contains(key))
		return fallback;
	if (!object.at(key).is_string())
		refuse(where, std::string(key) + " must be a text");
	std::string value = object.at(key).get<std::string>();
	if (value.size() > max_length)
		refuse(where, std::string(key) + " is too long");
	return value;
}

bool flag(const json &object, const char *key, bool fallback, const std::string &where)
{
	if (!object.contains(key))
		return fallback;
	if (!object.at(key).is_boolean())
		refuse(where, std::string(key) + " must be true or false");
	return object.at(key).get<bool>();
}

Param parse_param(const json &object, const std::string &where)
{
	if (!object.is_object())
		refuse(where, "a parameter must be an object");
	Param param;
	ParamDesc &d = param.desc;
	if (!object.contains("name"))
		refuse(where, "a parameter needs a name");
	d.name = text(object, "name", "", where, kMaxParamNameLength);
	const std::string at = where + " " + d.name;
	const auto type = integer<std::uint16_t>(object, "type", 0, at);
	if (type > 3)
		refuse(at, "type must be 0 to 3");
	d.type = static_cast<ParamType>(type);
	d.writable = flag(object, "writable", false, at);
	d.is_signed = flag(object, "signed", false, at);
	d.minimum = integer<std::int32_t>(object, "min", 0, at);
	d.maximum = integer<std::int32_t>(object, "max", 0, at);
	d.divide = integer<std::uint16_t>(object, "divide", 0, at);
	d.scale = integer<std::uint16_t>(object, "scale", 1, at);
	d.unit = static_cast<Unit>(integer<std::uint16_t>(object, "unit", 0, at));
	d.exponent = integer<std::int16_t>(object, "exponent", 0, at);
	d.on_text = text(object, "on", "", at, kMaxStateTextLength);
	d.off_text = text(object, "off", "", at, kMaxStateTextLength);
	if (object.contains("value")) {
		const json &value = object.at("value");
		if (!value.is_number_integer())
			refuse(at, "value must be an integer (raw crate units)");
		param.value = static_cast<std::uint32_t>(value.get<std::int64_t>());
	}
	return param;
}

ParamList parse_params(const json &object, const std::string &where)
{
	ParamList list;
	if (!object.contains("parameters"))
		return list;
	if (!object.at("parameters").is_array())
		refuse(where, "parameters must be a list");
	for (const auto &entry : object.at("parameters"))
		list.params.push_back(parse_param(entry, where));
	return list;
}

Board parse_board(const json &object, const std::string &where)
{
	const std::string model = text(object, "model", "", where);
	if (model.empty())
		refuse(where, "a board needs a model");
	Board board;
	if (!object.contains("channels")) {
		board = make_board(model, integer<std::uint16_t>(object, "serial", 1, where));
	} else {
		board.model = model;
		board.serial = integer<std::uint16_t>(object, "serial", 0, where);
		board.params = parse_params(object, where);
		if (!object.at("channels").is_array())
			refuse(where, "channels must be a list");
		int number = 0;
		for (const auto &entry : object.at("channels")) {
			const std::string at = where + " channel " + std::to_string(number++);
			if (!entry.is_object())
				refuse(at, "a channel must be an object");
			Channel channel;
			channel.name = text(entry, "name", "", at, kMaxChannelNameLength);
			channel.params = parse_params(entry, at);
			if (entry.contains("load_ohms")) {
				if (!entry.at("load_ohms").is_number())
					refuse(at, "load_ohms must be a number");
				channel.load_ohms = entry.at("load_ohms").get<double>();
			}
			board.channels.push_back(std::move(channel));
		}
	}
	board.description = text(object, "description", board.description, where);
	board.firmware = integer<std::uint16_t>(object, "firmware", board.firmware, where);
	return board;
}

template <std::size_t N>
void signed_bytes(const json &object, const char *key, std::array<std::int8_t, N> &target, const std::string &where)
{
	if (!object.contains(key))
		return;
	const json &list = object.at(key);
	if (!list.is_array() || list.size() != N)
		refuse(where, std::string(key) + " must be a list of " + std::to_string(N));
	for (std::size_t i = 0; i < N; ++i) {
		if (!list[i].is_number_integer() || list[i].get<int>() < -128 || list[i].get<int>() > 127)
			refuse(where, std::string(key) + " holds -128 to 127");
		target[i] = static_cast<std::int8_t>(list[i].get<int>());
	}
}

void parse_mainframe(const json &object, Mainframe &m)
{
	const std::string where = "mainframe";
	if (!object.is_object())
		refuse(where, "must be an object");
	m.model_name = text(object, "model_name", m.model_name, where);
	m.symbolic_name = text(object, "symbolic_name", m.symbolic_name, where);
	m.software_release = text(object, "software_release", m.software_release, where);
	m.general_signal_config = integer<std::uint8_t>(object, "general_signal_config", m.general_signal_config, where);
	m.front_panel_in = integer<std::uint16_t>(object, "front_panel_in", m.front_panel_in, where);
	m.front_panel_out = integer<std::uint16_t>(object, "front_panel_out", m.front_panel_out, where);
	m.reset_flag_config = integer<std::uint8_t>(object, "reset_flag_config", m.reset_flag_config, where);
	m.reset_flag = integer<std::uint8_t>(object, "reset_flag", m.reset_flag, where);
	signed_bytes(object, "hv_power_supply_state", m.hv_power_supply_state, where);
	m.clock_frequency = integer<std::int8_t>(object, "clock_frequency", m.clock_frequency, where);
	signed_bytes(object, "hv_clock_config", m.hv_clock_config, where);
	m.ip_address = text(object, "ip_address", m.ip_address, where);
	m.ip_netmask = text(object, "ip_netmask", m.ip_netmask, where);
	m.ip_gateway = text(object, "ip_gateway", m.ip_gateway, where);
	m.rs232_params = text(object, "rs232_params", m.rs232_params, where);
	m.kbus_crate_number = integer<std::uint16_t>(object, "kbus_crate_number", m.kbus_crate_number, where);
	if (object.contains("fans")) {
		if (!object.at("fans").is_array())
			refuse(where, "fans must be a list");
		m.fans.clear();
		for (const auto &fan : object.at("fans"))
			m.fans.push_back(
			    {integer<std::int8_t>(fan, "state", 0, "fan"), integer<std::uint16_t>(fan, "speed_rpm", 0, "fan")});
	}
	if (object.contains("groups")) {
		if (!object.at("groups").is_object())
			refuse(where, "groups must be an object");
		for (const auto &[number, members] : object.at("groups").items()) {
			std::size_t used = 0;
			int group = -1;
			try {
				group = std::stoi(number, &used);
			} catch (const std::exception &) {}
			if (used != number.size() || group < 0 || group > 0xFFFF)
				refuse(where, "group " + number + " is not 0 to 65535");
			if (!members.is_array())
				refuse(where, "group " + number + " must be a list");
			auto &list = m.groups[static_cast<std::uint16_t>(group)];
			for (const auto &member : members) {
				if (!member.is_number_unsigned() || member.get<std::uint64_t>() > 0xFFFFFFFFu)
					refuse(where, "group members are 32-bit words");
				list.push_back(static_cast<std::uint32_t>(member.get<std::uint64_t>()));
			}
		}
	}
}

} // namespace

Crate parse_crate(const std::string &json_text)
{
	json root;
	try {
		root = json::parse(json_text);
	} catch (const json::parse_error &e) {
		throw std::runtime_error(std::string("crate file: not JSON: ") + e.what());
	}
	if (!root.is_object())
		refuse("top level", "must be an object");
	Crate crate;
	if (root.contains("mainframe"))
		parse_mainframe(root.at("mainframe"), crate.mainframe);
	const int slot_count = integer<int>(root, "slot_count", kMaxSlots, "top level");
	if (slot_count < 0 || slot_count > kMaxSlots)
		refuse("top level", "slot_count must be 0 to 16");
	crate.slots.resize(static_cast<std::size_t>(slot_count));
	if (root.contains("boards")) {
		if (!root.at("boards").is_array())
			refuse("top level", "boards must be a list");
		for (const auto &entry : root.at("boards")) {
			if (!entry.is_object() || !entry.contains("slot"))
				refuse("boards", "each board is an object with a slot");
			const int slot = integer<int>(entry, "slot", 0, "boards");
			const std::string where = "slot " + std::to_string(slot);
			if (slot < 0 || slot >= slot_count)
				refuse(where, "outside the crate");
			if (crate.slots[static_cast<std::size_t>(slot)])
				refuse(where, "holds two boards");
			crate.slots[static_cast<std::size_t>(slot)] = parse_board(entry, where);
		}
	}
	return crate;
}

Crate load_crate_file(const std::string &path)
{
	std::ifstream in(path);
	if (!in)
		throw std::runtime_error("crate file: cannot read " + path);
	std::ostringstream content;
	content << in.rdbuf();
	return parse_crate(content.str());
}

} // namespace cratesim
