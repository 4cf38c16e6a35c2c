/*
 * Builds the simulated crate: each parameter holds a raw 32-bit word and converts it to and from a
 * value in units through its descriptor's divide flag, scale and limits. Small descriptor helpers
 * feed with_value, which runs every default through set_scaled so that defaults are rounded and
 * clamped like client writes. The family builders assemble these lists into channels and boards,
 * make_board picks a family by model name, and builtin_crate fills the mainframe and some slots.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "cratesim/model.hpp"

namespace cratesim {

// ---- values ----------------------------------------------------------------

namespace {

// Raw values are read as unsigned when the divide flag is set and the
// parameter is not signed; otherwise as signed.
bool reads_unsigned(const ParamDesc &desc)
{
	return desc.divide != 0 && !desc.is_signed;
}

} // namespace

// With the divide flag set the raw word is divided by the scale, otherwise the signed raw word is
// multiplied by it; a zero scale counts as 1. For example, a voltage descriptor with scale 10
// turns raw 15000 into 1500.0 V. Types other than numeric return the raw word unchanged.
double Param::scaled() const
{
	if (desc.type != ParamType::numeric)
		return static_cast<double>(value);
	const double scale = desc.scale == 0 ? 1.0 : static_cast<double>(desc.scale);
	if (desc.divide != 0) {
		// The same bits give different numbers: 0xFFFFFFFF is 4294967295 when read unsigned and -1
		// when read signed.
		const double raw =
		    reads_unsigned(desc) ? static_cast<double>(value) : static_cast<double>(static_cast<std::int32_t>(value));
		return raw / scale;
	}
	return static_cast<double>(static_cast<std::int32_t>(value)) * scale;
}

// Inverts scaled, rounds to the nearest step and clamps to the descriptor's limits, so a value out
// of range is stored at the nearest limit. For V0Set on a 3000 V board (scale 10, maximum 30000),
// 1234.56 V becomes raw 12346 and 5000 V becomes 30000.
void Param::set_scaled(double value_in_units)
{
	if (desc.type != ParamType::numeric) {
		// Switches and status words store the rounded number without any range clamp.
		value = static_cast<std::uint32_t>(std::lround(value_in_units));
		return;
	}
	const double scale = desc.scale == 0 ? 1.0 : static_cast<double>(desc.scale);
	double raw = std::round(desc.divide != 0 ? value_in_units * scale : value_in_units / scale);
	if (reads_unsigned(desc)) {
		// The limits are reinterpreted as unsigned so that the clamp agrees with how scaled reads
		// the word.
		raw = std::clamp(raw, static_cast<double>(static_cast<std::uint32_t>(desc.minimum)),
		                 static_cast<double>(static_cast<std::uint32_t>(desc.maximum)));
		value = static_cast<std::uint32_t>(raw);
	} else {
		raw = std::clamp(raw, static_cast<double>(desc.minimum), static_cast<double>(desc.maximum));
		// The signed result is stored as its two's-complement bits.
		value = static_cast<std::uint32_t>(static_cast<std::int32_t>(raw));
	}
}

Param *ParamList::find(std::string_view name)
{
	// Linear search that returns the first parameter with the name, or null if there is none.
	for (auto &param : params)
		if (param.desc.name == name)
			return &param;
	return nullptr;
}

const Param *ParamList::find(std::string_view name) const
{
	for (const auto &param : params)
		if (param.desc.name == name)
			return &param;
	return nullptr;
}

// ---- the board families ----------------------------------------------------

namespace {

// A numeric parameter read as raw / `steps_per_unit`, from 0 to `max_units`.
ParamDesc fractional(std::string name, double max_units, std::uint16_t steps_per_unit, Unit unit, std::int16_t exponent,
                     bool writable)
{
	ParamDesc d;
	d.name = std::move(name);
	d.writable = writable;
	// The maximum counts steps, so it is truncated to whole steps; current("I0Set", 3000) gives
	// 300000.
	d.maximum = static_cast<std::int32_t>(max_units * steps_per_unit);
	d.divide = 1;
	d.scale = steps_per_unit;
	d.unit = unit;
	d.exponent = exponent;
	return d;
}

// Voltages in steps of 0.1 V.
ParamDesc voltage(std::string name, double max_volts, bool writable)
{
	return fractional(std::move(name), max_volts, 10, Unit::volt, 0, writable);
}

// Currents in microamperes, in steps of 0.01 uA.
ParamDesc current(std::string name, double max_microamps, bool writable)
{
	return fractional(std::move(name), max_microamps, 100, Unit::ampere, -6, writable);
}

// Sets only the name, writability, range and unit; every other field keeps its ParamDesc default.
ParamDesc whole_number(std::string name, std::int32_t minimum, std::int32_t maximum, Unit unit)
{
	ParamDesc d;
	d.name = std::move(name);
	d.writable = true;
	d.minimum = minimum;
	d.maximum = maximum;
	d.unit = unit;
	return d;
}

ParamDesc switch_param(std::string name, std::string on, std::string off)
{
	ParamDesc d;
	d.name = std::move(name);
	d.type = ParamType::on_off;
	d.writable = true;
	d.on_text = std::move(on);
	d.off_text = std::move(off);
	return d;
}

ParamDesc status_word(std::string name, ParamType type)
{
	ParamDesc d;
	d.name = std::move(name);
	d.type = type;
	// No writable flag is set; the maximum of 0xFFFF bounds the word to 16 bits.
	d.maximum = 0xFFFF;
	return d;
}

// Trip time in steps of 0.1 s; 1000.0 s means never.
ParamDesc trip_time()
{
	return fractional("Trip", 1000, 10, Unit::second, 0, true);
}

// Board temperature in steps of 0.1 degC.
ParamDesc temperature()
{
	return fractional("Temp", 100, 10, Unit::celsius, 0, false);
}

Param with_value(ParamDesc desc, double value_in_units)
{
	// Starts from raw 0 and stores the default through set_scaled.
	Param p{std::move(desc), 0};
	p.set_scaled(value_in_units);
	return p;
}

struct ChannelRange {
	double max_volts;
	double max_microamps;
};

// The channel parameters of the high-voltage families, in the order a crate
// reports them; `with_power_down` and `with_hv_max` add the columns that only
// some families have.
ParamList hv_channel(ChannelRange range, int channel, bool with_power_down, bool with_hv_max, bool with_set_1 = true,
                     bool with_trips = true)
{
	ParamList list;
	// Each channel gets a default 100 V higher than the previous one, capped at the board maximum:
	// channel 4 of a 3000 V board gets 500 V, while every channel of a 100 V board gets 100 V.
	const double set_volts = std::min(range.max_volts, 100.0 * (channel + 1));
	list.params.push_back(with_value(voltage("V0Set", range.max_volts, true), set_volts));
	list.params.push_back(with_value(current("I0Set", range.max_microamps, true), range.max_microamps / 2));
	if (with_set_1) {
		list.params.push_back(with_value(voltage("V1Set", range.max_volts, true), 0));
		list.params.push_back(with_value(current("I1Set", range.max_microamps, true), range.max_microamps / 2));
	}
	ParamDesc sv_max = whole_number("SVMax", 0, static_cast<std::int32_t>(range.max_volts), Unit::volt);
	list.params.push_back(with_value(sv_max, range.max_volts));
	if (with_trips) {
		// Stores raw 10000, which is exactly the descriptor's maximum.
		list.params.push_back(with_value(trip_time(), 1000.0));
		list.params.push_back(with_value(whole_number("TripInt", 0, 255, Unit::none), 0));
		list.params.push_back(with_value(whole_number("TripExt", 0, 255, Unit::none), 0));
	}
	list.params.push_back(with_value(whole_number("RUp", 1, 500, Unit::volt_per_second), 50));
	list.params.push_back(with_value(whole_number("RDWn", 1, 500, Unit::volt_per_second), 50));
	list.params.push_back(with_value(switch_param("Pw", "On", "Off"), 0));
	if (with_trips)
		list.params.push_back(with_value(switch_param("POn", "Enabled", "Disabled"), 0));
	if (with_power_down)
		list.params.push_back(with_value(switch_param("PDwn", "Ramp", "Kill"), 1));
	list.params.push_back(with_value(voltage("VMon", range.max_volts, false), 0));
	list.params.push_back(with_value(current("IMon", range.max_microamps, false), 0));
	if (with_hv_max) {
		ParamDesc hv_max = whole_number("HVMax", 0, static_cast<std::int32_t>(range.max_volts), Unit::volt);
		hv_max.writable = false;
		list.params.push_back(with_value(hv_max, range.max_volts));
	}
	list.params.push_back(with_value(status_word("Status", ParamType::channel_status), 0));
	return list;
}

std::string channel_name(int channel)
{
	char text[8];
	// The index is zero-padded to two digits: channel 0 becomes "CH00" and channel 20 becomes
	// "CH20".
	std::snprintf(text, sizeof text, "CH%02d", channel);
	return text;
}

Board board_of(std::string_view model, std::string description, std::uint16_t serial, std::uint16_t firmware)
{
	Board board;
	board.model = std::string(model);
	board.description = std::move(description);
	board.serial = serial;
	board.firmware = firmware;
	return board;
}

void add_channels(Board &board, int count, const std::function<ParamList(int)> &params_of)
{
	for (int ch = 0; ch < count; ++ch) {
		Channel channel;
		channel.name = channel_name(ch);
		channel.params = params_of(ch);
		// The load grows by 50 MOhm per channel index, so channel 3 gets 1.15e9 ohm.
		channel.load_ohms = 1.0e9 + 5.0e7 * ch;
		board.channels.push_back(std::move(channel));
	}
}

Board r4810_family(std::string_view model, std::uint16_t serial)
{
	// R4810 to R4818 share this layout; only the model text differs.
	Board board = board_of(model, "12 Ch 3KV 3mA", serial, 0x0312);
	ParamDesc hv_max = whole_number("HVMax", 0, 3000, Unit::volt);
	hv_max.writable = false;
	board.params.params.push_back(with_value(hv_max, 3000));
	board.params.params.push_back(with_value(temperature(), 31.5));
	add_channels(board, 12, [](int ch) { return hv_channel({3000, 3000}, ch, true, false); });
	return board;
}

Board r4311(std::uint16_t serial)
{
	Board board = board_of("R4311", "14 Ch 1.5KV 1mA", serial, 0x0205);
	board.params.params.push_back(with_value(temperature(), 29.0));
	add_channels(board, 14, [](int ch) { return hv_channel({1500, 1000}, ch, true, true); });
	return board;
}

Board r4620(std::string_view model, int channels, std::uint16_t serial)
{
	// The description is built from the channel count: 12 gives "12 Ch 6KV 1mA".
	Board board = board_of(model, std::to_string(channels) + " Ch 6KV 1mA", serial, 0x0110);
	board.params.params.push_back(with_value(status_word("BdStatus", ParamType::board_status), 0));
	board.params.params.push_back(with_value(temperature(), 33.0));
	add_channels(board, channels, [](int ch) { return hv_channel({6000, 1000}, ch, false, false); });
	return board;
}

// Channels 0 and 1 are a high-voltage supply, channel 2 a low-voltage supply
// and channels 3 to 20 the remote board.
Board r2043(std::uint16_t serial)
{
	Board board = board_of("R2043", "HV/LV supply + R2044 remote", serial, 0x0101);
	board.params.params.push_back(with_value(temperature(), 27.5));
	add_channels(board, 21, [](int ch) {
		if (ch < 2)
			return hv_channel({2000, 2000}, ch, false, false, false, false);
		if (ch == 2) {
			ParamList low;
			low.params.push_back(with_value(voltage("V0Set", 12, true), 5));
			low.params.push_back(with_value(switch_param("Pw", "On", "Off"), 0));
			low.params.push_back(with_value(voltage("VMon", 12, false), 0));
			low.params.push_back(with_value(status_word("Status", ParamType::channel_status), 0));
			return low;
		}
		// The remote channels count from 0 again for their defaults, so channel 3 gets the same
		// defaults as channel 0.
		return hv_channel({100, 100}, ch - 3, false, false, false, false);
	});
	return board;
}

Board generic(std::string_view model, std::uint16_t serial)
{
	Board board = board_of(model, "4 Ch generic", serial, 0x0100);
	add_channels(board, 4, [](int ch) {
		ParamList list;
		list.params.push_back(with_value(voltage("V0Set", 1000, true), 100.0 * (ch + 1)));
		list.params.push_back(with_value(switch_param("Pw", "On", "Off"), 0));
		list.params.push_back(with_value(voltage("VMon", 1000, false), 0));
		list.params.push_back(with_value(status_word("Status", ParamType::channel_status), 0));
		return list;
	});
	return board;
}

} // namespace

Board make_board(std::string_view model, std::uint16_t serial)
{
	// Accepts exactly the five-character names R4810 to R4818. Every name not matched here, R2044
	// included, becomes a four-channel generic board.
	if (model.size() == 5 && model.substr(0, 4) == "R481" && model[4] >= '0' && model[4] <= '8')
		return r4810_family(model, serial);
	if (model == "R4311")
		return r4311(serial);
	if (model == "R4620")
		return r4620(model, 12, serial);
	if (model == "R4620E")
		return r4620(model, 9, serial);
	if (model == "R2043")
		return r2043(serial);
	return generic(model, serial);
}

Crate builtin_crate()
{
	Crate crate;
	Mainframe &m = crate.mainframe;
	m.symbolic_name = "HV Crate 1";
	m.front_panel_in = 0x41;
	m.front_panel_out = 0x03;
	m.hv_power_supply_state = {1, 1, 0, 0, 0};
	m.fans = {{1, 2500}, {1, 2480}, {1, 2510}};
	m.clock_frequency = 40;
	m.hv_clock_config = {1, 0};
	m.ip_address = "127.0.0.1";
	m.ip_netmask = "255.0.0.0";
	m.ip_gateway = "127.0.0.1";
	m.rs232_params = "9600,8,N,1";
	// Slots that are not assigned below stay empty: 3, 6 and every slot from 8 up to kMaxSlots.
	crate.slots.resize(kMaxSlots);
	crate.slots[0] = make_board("R4810", 101);
	crate.slots[1] = make_board("R4311", 102);
	crate.slots[2] = make_board("R4620", 103);
	crate.slots[4] = make_board("R4620E", 104);
	crate.slots[5] = make_board("R2043", 105);
	crate.slots[7] = make_board("R2044", 106);
	return crate;
}

} // namespace cratesim
