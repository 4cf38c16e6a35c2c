/*
 * Turns a JSON crate description into a Crate, refusing anything that would not fit the crate's
 * replies, with a message that names the path of the offending value. load_crate_file reads the
 * file with a size bound and hands the text to parse. parse lets the JSON library read the text
 * and, when the library rejects a number it cannot hold, runs the text through FailureLocator to
 * report where. The parsed tree is then walked through Node, which carries each value's path and
 * does every type, range and length check, while parse_mainframe, parse_board and parse_param fill
 * the model from it. Absent keys keep the defaults the model already has.
 */
#include "cratesim/crate_file.hpp"

#include <nlohmann/json.hpp>
#include <voltaryx/bounded_file.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace cratesim {
namespace {

using nlohmann::json;

// A crate file is read whole; a larger one is refused before it is read.
constexpr std::size_t kMaxCrateFileBytes = 4 * 1024 * 1024;
// Decimal exponents from yocto to yotta: any reading of a parameter (at most
// 2^31 times a scale of 65535, at least 1 / 65535) times 10 to its exponent
// stays a finite single-precision number, as clients show it.
constexpr int kMaxExponent = 24;
// The crate's replies count channels and parameters in 16 bits.
constexpr std::size_t kMaxListLength = 0xFFFF;

// The paths of a file's values: "boards[2].channels[0].parameters[1].min".
std::string key_path(const std::string &path, const std::string &key)
{
	// At the top level the path is empty and the key stands alone, so the result is "boards"
	// rather than ".boards".
	return path.empty() ? key : path + '.' + key;
}
std::string item_path(const std::string &path, std::size_t index)
{
	// Example: item_path("boards", 2) gives "boards[2]".
	return path + '[' + std::to_string(index) + ']';
}

std::string refusal(const std::string &path, const std::string &what)
{
	// The root has an empty path, so its refusals read "top level: must be an object".
	return (path.empty() ? std::string("top level") : path) + ": " + what;
}

// A value of the file and where it sits, as a path of keys and list indices
// such as boards[2].channels[0].parameters[1].min. Every refusal names it.
class Node
{
public:
	Node(const json &value, std::string path) : value_(value), path_(std::move(path)) {}

	const json &value() const { return value_; }
	const std::string &path() const { return path_; }
	bool has(const char *key) const { return value_.contains(key); }
	// Both throw the library's own exception when the key or index is missing, so callers test
	// has() or a size first.
	Node at(const std::string &key) const { return {value_.at(key), key_path(path_, key)}; }
	Node item(std::size_t index) const { return {value_.at(index), item_path(path_, index)}; }

	// Every refusal is a std::runtime_error, which parse_with_context prefixes with its context.
	[[noreturn]] void refuse(const std::string &what) const { throw std::runtime_error(refusal(path_, what)); }

	// Refuses anything but an object whose keys are all among `known`, so that
	// a misspelt key is not passed over as an absent one.
	void expect_object(std::initializer_list<const char *> known) const
	{
		if (!value_.is_object())
			refuse("must be an object");
		for (const auto &entry : value_.items()) {
			// Each key the file gives is compared against every entry of known.
			bool listed = false;
			for (const char *key : known)
				listed = listed || entry.key() == key;
			if (!listed)
				at(entry.key()).refuse("unknown key");
		}
	}

	// The members of a list of at most `most`, each with its path.
	std::vector<Node> items(const char *what, std::size_t most = kMaxListLength) const
	{
		if (!value_.is_array())
			refuse("must be a list of " + std::string(what));
		// The bound is checked before any Node is built, so an oversized list is refused without
		// building its paths.
		if (value_.size() > most)
			refuse("holds " + std::to_string(value_.size()) + " " + what + ", more than " + std::to_string(most));
		std::vector<Node> nodes;
		for (std::size_t i = 0; i < value_.size(); ++i)
			nodes.push_back(item(i));
		return nodes;
	}

	// An integer member within the range of T, or `fallback` when absent.
	template <typename T>
	T integer(const char *key, T fallback) const
	{
		// A member that is present but of the wrong kind is refused, not replaced by fallback.
		return has(key) ? at(key).integer<T>() : fallback;
	}

	template <typename T>
	T integer() const
	{
		// A number written with a fraction or exponent, such as 1.0, is refused here.
		if (!value_.is_number_integer())
			refuse("must be an integer");
		// The library keeps a parsed non-negative integer as unsigned and a negative one as
		// signed, so each kind is compared in its own 64-bit type. For T = std::uint16_t, 70000
		// fails the unsigned test and -1 fails the signed one.
		const bool fits =
		    value_.is_number_unsigned()
		        ? value_.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
		        : value_.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
		              value_.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
		if (!fits)
			refuse("is out of range (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
			       std::to_string(std::numeric_limits<T>::max()) + ")");
		// The value is known to fit T here, so the narrowing cast loses nothing.
		return static_cast<T>(value_.get<std::int64_t>());
	}

	double number(const char *key, double fallback) const
	{
		// An integer member also passes is_number and is read as a double.
		const auto node = member(key, &json::is_number, "must be a number");
		return node ? node->value_.get<double>() : fallback;
	}

	// A text of at most `max_length` characters, none of them a NUL (which
	// ends a text on the wire) or one of `separators` (which end it in a reply).
	std::string text(const char *key, std::string fallback, std::size_t max_length,
	                 std::string_view separators = {}) const
	{
		const auto node = member(key, &json::is_string, "must be a text");
		if (!node)
			return fallback;
		std::string value = node->value_.get<std::string>();
		// The length counts bytes, so a UTF-8 text of multi-byte letters reaches max_length with
		// fewer characters.
		if (value.size() > max_length)
			node->refuse("is too long (at most " + std::to_string(max_length) + " characters)");
		if (value.find('\0') != std::string::npos)
			node->refuse("holds a NUL character");
		// Example: a board model "A:B" read with separators ":" is refused.
		for (const char separator : separators)
			if (value.find(separator) != std::string::npos)
				node->refuse(std::string("holds a '") + separator + "', which ends it in the crate's replies");
		return value;
	}

	bool flag(const char *key, bool fallback) const
	{
		const auto node = member(key, &json::is_boolean, "must be true or false");
		return node ? node->value_.get<bool>() : fallback;
	}

private:
	// The member `key` if there is one, refused with `otherwise` unless it is
	// of the kind that `is_kind` tests.
	std::optional<Node> member(const char *key, bool (json::*is_kind)() const noexcept, const char *otherwise) const
	{
		// Only an absent key gives nullopt, so each caller chooses its fallback while a member of
		// the wrong kind is refused.
		if (!has(key))
			return std::nullopt;
		Node node = at(key);
		// is_kind points to one of json's const noexcept tests, such as json::is_string.
		if (!(node.value_.*is_kind)())
			node.refuse(otherwise);
		return node;
	}

	// A reference into the parsed tree: a Node must not outlive the json it was built from, which
	// parse keeps alive in root.
	const json &value_;
	std::string path_;
};

Param parse_param(const Node &node)
{
	// Of these keys only name is required; every other key has a default.
	node.expect_object({"name", "type", "writable", "signed", "min", "max", "divide", "scale", "unit", "exponent", "on",
	                    "off", "value"});
	Param param;
	ParamDesc &d = param.desc;
	if (!node.has("name"))
		node.refuse("a parameter needs a name");
	d.name = node.text("name", "", kMaxParamNameLength);
	// Read as 16 bits first, so that a negative or huge type gets the range refusal before the
	// check against the four ParamType values.
	const auto type = node.integer<std::uint16_t>("type", 0);
	if (type > 3)
		node.at("type").refuse("type must be 0 to 3");
	d.type = static_cast<ParamType>(type);
	d.writable = node.flag("writable", false);
	d.is_signed = node.flag("signed", false);
	d.minimum = node.integer<std::int32_t>("min", 0);
	d.maximum = node.integer<std::int32_t>("max", 0);
	// A real min-to-max range is required because the check on "value" below relies on it.
	if (d.minimum > d.maximum)
		node.at("min").refuse(std::to_string(d.minimum) + " is above max " + std::to_string(d.maximum));
	d.divide = node.integer<std::uint16_t>("divide", 0);
	d.scale = node.integer<std::uint16_t>("scale", 1);
	d.unit = static_cast<Unit>(node.integer<std::uint16_t>("unit", 0));
	d.exponent = node.integer<std::int16_t>("exponent", 0);
	// The bound keeps a shown reading finite, as kMaxExponent explains.
	if (d.exponent < -kMaxExponent || d.exponent > kMaxExponent)
		node.at("exponent")
		    .refuse(std::to_string(d.exponent) + " is outside " + std::to_string(-kMaxExponent) + " to " +
		            std::to_string(kMaxExponent));
	d.on_text = node.text("on", "", kMaxStateTextLength);
	d.off_text = node.text("off", "", kMaxStateTextLength);
	if (node.has("value")) {
		// In raw crate units, within the parameter's range: min to max, 0 or 1
		// for a switch, any 32-bit word for a status.
		const Node value = node.at("value");
		if (!value.value().is_number_integer())
			value.refuse("must be an integer (raw crate units)");
		const std::int64_t raw = value.integer<std::int64_t>();
		// Example: a numeric parameter with min -10 and max 10 takes -10 to 10, an on_off takes 0
		// or 1, and any other type takes 0 to 4294967295.
		const std::int64_t lowest = d.type == ParamType::numeric ? d.minimum : 0;
		const std::int64_t highest = d.type == ParamType::numeric  ? d.maximum
		                             : d.type == ParamType::on_off ? 1
		                                                           : std::numeric_limits<std::uint32_t>::max();
		if (raw < lowest || raw > highest)
			value.refuse(std::to_string(raw) + " is outside " + std::to_string(lowest) + " to " +
			             std::to_string(highest));
		// A negative numeric value is stored as its 32-bit two's complement: -10 becomes
		// 4294967286.
		param.value = static_cast<std::uint32_t>(raw);
	}
	return param;
}

ParamList parse_params(const Node &owner)
{
	ParamList list;
	// Without "parameters" the list is empty rather than refused.
	if (owner.has("parameters"))
		for (const Node &entry : owner.at("parameters").items("parameters"))
			list.params.push_back(parse_param(entry));
	return list;
}

// "values" of a family board: {"3": {"V0Set": 1500, "Pw": 1}} sets parameters
// of channel 3 in their units (volts, microamperes, 0 or 1 for a switch).
void set_values(Board &board, const Node &values)
{
	if (!values.value().is_object())
		values.refuse("must be an object of channel numbers");
	for (const auto &entry : values.value().items()) {
		const Node channel_node = values.at(entry.key());
		std::size_t used = 0;
		int number = -1;
		try {
			// std::stoi must consume the whole key. "3" gives 3, "3a" stops after one character
			// and is refused, and an empty or non-numeric key throws, which leaves number at -1.
			number = std::stoi(entry.key(), &used);
		} catch (const std::exception &) {}
		if (used != entry.key().size() || number < 0 || static_cast<std::size_t>(number) >= board.channels.size())
			channel_node.refuse("is not a channel of " + board.model + " (0 to " +
			                    std::to_string(board.channels.size() - 1) + ")");
		if (!channel_node.value().is_object())
			channel_node.refuse("must be an object of parameter values");
		Channel &channel = board.channels[static_cast<std::size_t>(number)];
		for (const auto &member : channel_node.value().items()) {
			const Node value = channel_node.at(member.key());
			Param *param = channel.params.find(member.key());
			if (param == nullptr)
				value.refuse("is not a parameter of this channel");
			if (!value.value().is_number())
				value.refuse("must be a number");
			const double wanted = value.value().get<double>();
			// The bounds are built as Params so that scaled() gives them in the same units as the
			// file's value. A switch is bounded by 0 and 1 instead of by its min and max.
			Param lowest{param->desc, static_cast<std::uint32_t>(param->desc.minimum)};
			Param highest{param->desc, static_cast<std::uint32_t>(param->desc.maximum)};
			if (param->desc.type == ParamType::on_off) {
				lowest.value = 0;
				highest.value = 1;
			}
			// Written as a negation, so the value passes only when both comparisons hold.
			if (!(wanted >= lowest.scaled() && wanted <= highest.scaled()))
				value.refuse(value.value().dump() + " is outside " + json(lowest.scaled()).dump() + " to " +
				             json(highest.scaled()).dump());
			// set_scaled turns the checked value back into raw crate units.
			param->set_scaled(wanted);
		}
	}
}

Board parse_board(const Node &node)
{
	// A board with "channels" is described in full. A board without it is made from its model by
	// make_board, and only such a board may use "values".
	const bool described = node.has("channels");
	if (described)
		node.expect_object({"slot", "model", "description", "serial", "firmware", "parameters", "channels"});
	else
		node.expect_object({"slot", "model", "description", "serial", "firmware", "values"});
	const std::string model = node.text("model", "", kMaxBoardTextLength, ":");
	if (model.empty())
		node.refuse("a board needs a model");
	Board board;
	if (!described) {
		// Here serial defaults to 1, while a fully described board defaults to 0.
		board = make_board(model, node.integer<std::uint16_t>("serial", 1));
		if (node.has("values"))
			set_values(board, node.at("values"));
	} else {
		board.model = model;
		board.serial = node.integer<std::uint16_t>("serial", 0);
		board.params = parse_params(node);
		for (const Node &entry : node.at("channels").items("channels")) {
			entry.expect_object({"name", "parameters", "load_ohms"});
			Channel channel;
			channel.name = entry.text("name", "", kMaxChannelNameLength);
			channel.params = parse_params(entry);
			// Absent, load_ohms keeps the Channel default; the simulation divides VMon by it.
			channel.load_ohms = entry.number("load_ohms", channel.load_ohms);
			if (channel.load_ohms < 0)
				entry.at("load_ohms").refuse("must be 0 or more");
			board.channels.push_back(std::move(channel));
		}
	}
	// Both default to what make_board or Board already holds, so a file may override either one on
	// a made board.
	board.description = node.text("description", board.description, kMaxBoardTextLength, ":");
	board.firmware = node.integer<std::uint16_t>("firmware", board.firmware);
	return board;
}

template <std::size_t N>
void signed_bytes(const Node &owner, const char *key, std::array<std::int8_t, N> &target)
{
	if (!owner.has(key))
		return;
	const Node list = owner.at(key);
	// Exactly N entries, each within int8, are required: 128 is refused.
	if (!list.value().is_array() || list.value().size() != N)
		list.refuse("must be a list of " + std::to_string(N));
	for (std::size_t i = 0; i < N; ++i)
		target[i] = list.item(i).integer<std::int8_t>();
}

void parse_groups(const Node &groups, Mainframe &m)
{
	if (!groups.value().is_object())
		groups.refuse("must be an object");
	for (const auto &entry : groups.value().items()) {
		const std::string &number = entry.key();
		const Node members = groups.at(number);
		std::size_t used = 0;
		int group = -1;
		try {
			// The same whole-key rule as for channel numbers: "7" gives 7, and "7x" or "" is
			// refused.
			group = std::stoi(number, &used);
		} catch (const std::exception &) {}
		if (used != number.size() || group < 0 || group > 0xFFFF)
			members.refuse("group " + number + " is not 0 to 65535");
		// operator[] creates the group when it is absent; the file's members are appended after
		// any the group already holds.
		auto &list = m.groups[static_cast<std::uint16_t>(group)];
		for (const Node &member : members.items("32-bit words", kMaxGroupMembers))
			list.push_back(member.integer<std::uint32_t>());
	}
}

void parse_mainframe(const Node &node, Mainframe &m)
{
	node.expect_object({"model_name", "symbolic_name", "software_release", "general_signal_config", "front_panel_in",
	                    "front_panel_out", "reset_flag_config", "reset_flag", "hv_power_supply_state",
	                    "clock_frequency", "hv_clock_config", "ip_address", "ip_netmask", "ip_gateway", "rs232_params",
	                    "kbus_crate_number", "fans", "groups"});
	// GETSYSNAME answers "model,symbolic".
	m.model_name = node.text("model_name", m.model_name, kMaxSystemNameText, ",");
	m.symbolic_name = node.text("symbolic_name", m.symbolic_name, kMaxSystemNameText, ",");
	// Each name passes its own limit alone, so the joined reply is checked too. With a limit L, a
	// model of L-5 characters leaves room for a symbolic name of at most 4. The refusal points at
	// symbolic_name whenever the file gave one.
	if (m.model_name.size() + 1 + m.symbolic_name.size() > kMaxSystemNameText)
		node.at(node.has("symbolic_name") ? "symbolic_name" : "model_name")
		    .refuse("makes \"model,symbolic\" longer than " + std::to_string(kMaxSystemNameText) + " characters");
	m.software_release = node.text("software_release", m.software_release, kMaxPropertyText);
	m.general_signal_config = node.integer<std::uint8_t>("general_signal_config", m.general_signal_config);
	m.front_panel_in = node.integer<std::uint16_t>("front_panel_in", m.front_panel_in);
	m.front_panel_out = node.integer<std::uint16_t>("front_panel_out", m.front_panel_out);
	m.reset_flag_config = node.integer<std::uint8_t>("reset_flag_config", m.reset_flag_config);
	m.reset_flag = node.integer<std::uint8_t>("reset_flag", m.reset_flag);
	signed_bytes(node, "hv_power_supply_state", m.hv_power_supply_state);
	m.clock_frequency = node.integer<std::int8_t>("clock_frequency", m.clock_frequency);
	signed_bytes(node, "hv_clock_config", m.hv_clock_config);
	m.ip_address = node.text("ip_address", m.ip_address, kMaxPropertyText);
	m.ip_netmask = node.text("ip_netmask", m.ip_netmask, kMaxPropertyText);
	m.ip_gateway = node.text("ip_gateway", m.ip_gateway, kMaxPropertyText);
	m.rs232_params = node.text("rs232_params", m.rs232_params, kMaxPropertyText);
	m.kbus_crate_number = node.integer<std::uint16_t>("kbus_crate_number", m.kbus_crate_number);
	// A given list of fans replaces the default list entirely; an absent one keeps it.
	if (node.has("fans")) {
		m.fans.clear();
		for (const Node &fan : node.at("fans").items("fans")) {
			fan.expect_object({"state", "speed_rpm"});
			m.fans.push_back({fan.integer<std::int8_t>("state", 0), fan.integer<std::uint16_t>("speed_rpm", 0)});
		}
	}
	if (node.has("groups"))
		parse_groups(node.at("groups"), m);
}

// "line 3, column 14" of byte `offset` of `text`.
std::string place(const std::string &text, std::size_t offset)
{
	const std::string_view before(text.data(), std::min(text.size(), offset));
	const std::size_t newline = before.rfind('\n');
	const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
	return "line " + std::to_string(1 + std::count(before.begin(), before.end(), '\n')) + ", column " +
	       std::to_string(before.size() - line_start + 1);
}

// Follows a parse that the parser gave up, to find the path of the key
// whose value it refused and the byte where it stopped.
class FailureLocator final : public json::json_sax_t
{
public:
	// Every scalar and every closed container counts as one member of the list that holds it,
	// which is how path() learns the index of the refused member.
	bool null() override { return element(); }
	bool boolean(bool) override { return element(); }
	bool number_integer(json::number_integer_t) override { return element(); }
	bool number_unsigned(json::number_unsigned_t) override { return element(); }
	bool number_float(json::number_float_t, const json::string_t &) override { return element(); }
	bool string(json::string_t &) override { return element(); }
	bool binary(json::binary_t &) override { return element(); }
	bool start_object(std::size_t) override { return open(false); }
	// Records the key whose value comes next; the library calls key only inside an object, so
	// open_ is not empty here.
	bool key(json::string_t &key) override
	{
		open_.back().key = key;
		return true;
	}
	bool end_object() override { return close(); }
	bool start_array(std::size_t) override { return open(true); }
	bool end_array() override { return close(); }
	// Returning false ends the parse; the library supplies the position and token it stopped at.
	bool parse_error(std::size_t position, const std::string &token, const json::exception &) override
	{
		end_ = position;
		token_ = token;
		return false;
	}

	// The path of the refused value, as Node writes paths.
	std::string path() const
	{
		std::string path;
		for (const Open &container : open_) {
			// Each open container adds one step, outermost first. Example: for
			// {"boards":[{},{"slot":1e400}]}, the top object at key boards, the list with one
			// member done and the object at key slot give boards[1].slot.
			path = container.list ? item_path(path, container.done) : key_path(path, container.key);
		}
		return path;
	}
	// Where the refused token starts, in bytes.
	std::size_t start() const { return end_ - std::min(end_, token_.size()); }
	const std::string &token() const { return token_; }

private:
	struct Open {
		bool list = false;
		std::string key;      // of an object: the key being read
		std::size_t done = 0; // of a list: the members read
	};

	bool open(bool list)
	{
		open_.push_back({list, {}, 0});
		return true;
	}
	bool close()
	{
		open_.pop_back();
		// A closed container counts as one member of its parent.
		return element();
	}
	bool element()
	{
		// Members of an object need no count, because their key names them.
		if (!open_.empty() && open_.back().list)
			++open_.back().done;
		return true;
	}

	std::vector<Open> open_;
	std::size_t end_ = 0;
	std::string token_;
};

Crate parse(const std::string &json_text)
{
	// The parser takes a NUL byte for the end of the text: all behind it
	// would be passed over.
	if (const std::size_t nul = json_text.find('\0'); nul != std::string::npos)
		throw std::runtime_error("not JSON at " + place(json_text, nul) + ": a NUL byte");
	json root;
	try {
		root = json::parse(json_text);
	} catch (const json::parse_error &e) {
		// The parser's words after its code: "parse error at line 1, column 2:
		// syntax error while parsing ...".
		const std::string what = e.what();
		const auto words = what.find("parse error ");
		throw std::runtime_error("not JSON" +
		                         (words == std::string::npos ? ": " + what : " " + what.substr(words + 12)));
	} catch (const json::exception &) {
		// Valid JSON that the parser cannot hold, such as 1e400: said with
		// the key's path and where it stands.
		FailureLocator locator;
		// A second, event-driven pass over the same text whose only purpose is to locate the
		// failure; its own result is not used.
		json::sax_parse(json_text, &locator);
		throw std::runtime_error(
		    refusal(locator.path(), locator.token() + " is out of range (" + place(json_text, locator.start()) + ")"));
	}
	const Node top(root, "");
	top.expect_object({"mainframe", "slot_count", "boards"});
	Crate crate;
	if (top.has("mainframe"))
		parse_mainframe(top.at("mainframe"), crate.mainframe);
	// Read before the boards so that each board's slot can be checked against it; when absent, the
	// crate has kMaxSlots slots.
	const int slot_count = top.integer<int>("slot_count", kMaxSlots);
	if (slot_count < 0 || slot_count > kMaxSlots)
		top.at("slot_count").refuse("must be 0 to 16");
	// Every slot starts empty, and the boards below fill them.
	crate.slots.resize(static_cast<std::size_t>(slot_count));
	if (top.has("boards")) {
		for (const Node &entry : top.at("boards").items("boards")) {
			if (!entry.value().is_object() || !entry.has("slot"))
				entry.refuse("each board is an object with a slot");
			const Node slot_node = entry.at("slot");
			const int slot = slot_node.integer<int>();
			if (slot < 0 || slot >= slot_count)
				slot_node.refuse("slot " + std::to_string(slot) + " is outside the crate (0 to " +
				                 std::to_string(slot_count - 1) + ")");
			// A slot already filled by an earlier entry means two boards claim it.
			if (crate.slots[static_cast<std::size_t>(slot)])
				slot_node.refuse("slot " + std::to_string(slot) + " holds two boards");
			crate.slots[static_cast<std::size_t>(slot)] = parse_board(entry);
		}
	}
	return crate;
}

// The refusal of `parse` with `context` in front.
Crate parse_with_context(const std::string &json_text, const std::string &context)
{
	try {
		return parse(json_text);
	} catch (const std::runtime_error &e) {
		// Only refusals raised as runtime_error get the context. Example: "crate file: boards[0]:
		// a board needs a model".
		throw std::runtime_error(context + ": " + e.what());
	}
}

} // namespace

Crate parse_crate(const std::string &json_text)
{
	return parse_with_context(json_text, "crate file");
}

Crate load_crate_file(const std::string &path)
{
	// A file larger than kMaxCrateFileBytes is refused before it is read.
	const voltaryx::BoundedFile read = voltaryx::ReadBoundedFile(path, kMaxCrateFileBytes);
	std::string why;
	switch (read.outcome) {
	case voltaryx::BoundedFile::Outcome::read: return parse_with_context(read.text, "crate file " + path);
	case voltaryx::BoundedFile::Outcome::os_error: why = std::strerror(read.os_error); break;
	case voltaryx::BoundedFile::Outcome::not_regular:
		// A directory gets the system's text for EISDIR; any other file that is not regular gets a
		// plain message.
		why = S_ISDIR(read.info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
		break;
	case voltaryx::BoundedFile::Outcome::too_large:
		why = "larger than the " + std::to_string(kMaxCrateFileBytes) + " bytes of a crate file";
		break;
	}
	// Reached only from the failing outcomes, because a successful read has already returned.
	throw std::runtime_error("cannot read " + path + ": " + why);
}

} // namespace cratesim
