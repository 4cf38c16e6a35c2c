// The crate model of the emulator: plain data that tests build, read and edit.
//
// A crate is a mainframe with its system properties and up to 16 slots, each
// empty or holding a board. A board carries its identity, its board parameters
// and its channels; a channel carries its name and its channel parameters. Every
// parameter is a descriptor (what the crate reports about it) and a raw 32-bit
// value in crate units. Identical descriptors are reported once on the wire and
// shared by every board and channel that carries them; a channel whose
// descriptor differs in any field gets a descriptor of its own.
#ifndef CRATESIM_MODEL_HPP
#define CRATESIM_MODEL_HPP

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cratesim {

// Bytes as they travel on the wire.
using Bytes = std::vector<std::uint8_t>;

// The slot count of a mainframe.
constexpr int kMaxSlots = 16;
// A parameter name travels in a 10-byte NUL-padded field.
constexpr std::size_t kMaxParamNameLength = 9;
// An on/off state text travels in an 8-byte field (no NUL when all 8 are used).
constexpr std::size_t kMaxStateTextLength = 8;
// Longest channel name the crate stores.
constexpr std::size_t kMaxChannelNameLength = 255;
// A board's model code and description each end at a ':' in the TSTBDPRES
// and GETCRATEMAP replies; a client keeps 63 characters of each.
constexpr std::size_t kMaxBoardTextLength = 63;
// GETSYSNAME's "model,symbolic" text must fit a client's 80-byte buffer.
constexpr std::size_t kMaxSystemNameText = 79;
// Longest value of the other text system properties.
constexpr std::size_t kMaxPropertyText = 79;
// Most members a channel group holds.
constexpr std::size_t kMaxGroupMembers = 4096;

enum class ParamType : std::uint16_t {
	numeric = 0,        // a scaled number
	on_off = 1,         // 0 or 1, with two state texts
	channel_status = 2, // a channel status word (bit set below)
	board_status = 3,   // a board status word (bit set below)
};

// Unit codes as the crate reports them.
enum class Unit : std::uint16_t {
	none = 0,
	ampere = 1,
	volt = 2,
	watt = 3,
	celsius = 4,
	hertz = 5,
	bar = 6,
	volt_per_second = 7,
	second = 8,
};

// Bits of a channel's "Status" word.
namespace channel_status {
constexpr std::uint32_t on = 1;
constexpr std::uint32_t ramping_up = 2;
constexpr std::uint32_t ramping_down = 4;
constexpr std::uint32_t over_current = 8;
constexpr std::uint32_t over_voltage = 16;
constexpr std::uint32_t under_voltage = 32;
constexpr std::uint32_t external_trip = 64;
constexpr std::uint32_t hv_max = 128;
constexpr std::uint32_t external_disable = 256;
constexpr std::uint32_t internal_trip = 512;
constexpr std::uint32_t calibration_error = 1024;
constexpr std::uint32_t unplugged = 2048;
// The alarms that CLRALARM clears.
constexpr std::uint32_t alarms = over_current | over_voltage | under_voltage | external_trip | internal_trip;
} // namespace channel_status

// Bits of a board's "BdStatus" word.
namespace board_status {
constexpr std::uint32_t power_fail = 1;
constexpr std::uint32_t firmware_checksum_error = 2;
constexpr std::uint32_t hv_calibration_error = 4;
constexpr std::uint32_t temperature_calibration_error = 8;
constexpr std::uint32_t under_temperature = 16;
constexpr std::uint32_t over_temperature = 32;
} // namespace board_status

// What the crate reports about one parameter (a 32-byte descriptor on the wire).
struct ParamDesc {
	std::string name; // at most kMaxParamNameLength characters
	ParamType type = ParamType::numeric;
	bool writable = false;
	bool is_signed = false;
	// Numeric, channel-status and board-status parameters:
	std::int32_t minimum = 0; // raw crate units
	std::int32_t maximum = 0; // raw crate units
	// Scaling of a numeric value: divide != 0 means value = raw / scale (raw
	// read as unsigned), divide == 0 means value = raw * scale (raw read as signed).
	std::uint16_t divide = 0;
	std::uint16_t scale = 1;
	Unit unit = Unit::none;
	std::int16_t exponent = 0; // decimal exponent of the unit: -6 for microamperes
	// On/off parameters only; at most kMaxStateTextLength bytes each.
	std::string on_text;
	std::string off_text;

	bool operator==(const ParamDesc &) const = default;
};

// A parameter of a board or a channel and its raw value.
struct Param {
	ParamDesc desc;
	std::uint32_t value = 0; // raw crate value: signed values in two's complement

	// The value as a number in the parameter's units (volts, microamperes...),
	// by the descriptor's scaling; the raw word for non-numeric types.
	double scaled() const;
	// Stores a number in the parameter's units, rounded to the nearest raw step
	// and clamped to the descriptor's limits.
	void set_scaled(double value_in_units);
};

// Parameter lists are ordered: the order is the one the crate reports.
struct ParamList {
	std::vector<Param> params;

	Param *find(std::string_view name);
	const Param *find(std::string_view name) const;
};

struct Channel {
	std::string name;
	ParamList params;
	// Simulation: the load on the output, in ohms (current = voltage / load).
	double load_ohms = 1.0e9;
	// Simulation bookkeeping: how long the channel has been over its current limit.
	double over_current_seconds = 0.0;
};

struct Board {
	std::string model;       // model code such as "R4810"
	std::string description; // free text
	std::uint16_t serial = 0;
	std::uint16_t firmware = 0; // high byte major, low byte minor
	ParamList params;           // board parameters
	std::vector<Channel> channels;
};

struct FanRecord {
	std::int8_t state = 0;
	std::uint16_t speed_rpm = 0;
};

// The mainframe and its system properties, by the property they back.
struct Mainframe {
	std::string model_name = "Mf4410";                  // ModelName
	std::string symbolic_name = "HV Crate";             // SymbolicName
	std::string software_release = "2.05";              // SwRelease
	std::uint8_t general_signal_config = 0;             // GenSignCfg
	std::uint16_t front_panel_in = 0;                   // FrontPanIn
	std::uint16_t front_panel_out = 0;                  // FrontPanOut
	std::uint8_t reset_flag_config = 0;                 // ResFlagCfg
	std::uint8_t reset_flag = 0;                        // ResFlag
	std::array<std::int8_t, 5> hv_power_supply_state{}; // HvPwSM
	std::vector<FanRecord> fans;                        // FanStat
	std::int8_t clock_frequency = 0;                    // ClkFreq
	std::array<std::int8_t, 2> hv_clock_config{};       // HVClkConf
	std::string ip_address;                             // IPAddr
	std::string ip_netmask;                             // IPNetMsk
	std::string ip_gateway;                             // IPGw
	std::string rs232_params;                           // RS232Par
	std::uint16_t kbus_crate_number = 0;                // KbusCrNum
	// Channel groups: group number to its member words, in insertion order.
	std::map<std::uint16_t, std::vector<std::uint32_t>> groups;
};

struct Crate {
	Mainframe mainframe;
	// One entry per slot (at most kMaxSlots); an empty optional is an empty slot.
	std::vector<std::optional<Board>> slots;
};

// A board of one of the known families (R4810 to R4818, R4311, R4620, R4620E,
// R2043) with its channels, parameters and plausible values; any other model
// code gives a small generic board of 4 channels under that code.
Board make_board(std::string_view model, std::uint16_t serial = 1);

// The built-in crate: 16 slots holding one board of each family and one board
// of an unknown model ("R2044"), with empty slots between some of them.
Crate builtin_crate();

} // namespace cratesim

#endif
