// The public identity of the control HVPowerSupply: what a client needs to
// create it and call it late-bound. Its class identifier, the enumerations
// of its type library and the dispatch ids of IHVPowerSupply.
#ifndef CONTROL_INCLUDE_HVPOWERSUPPLY_IDENTITY_H
#define CONTROL_INCLUDE_HVPOWERSUPPLY_IDENTITY_H

#include <cstdint>
#include <string_view>

namespace tenvolt {

inline constexpr std::string_view kClassIdText = "{4D77E5D3-5896-11D4-BE09-0050DA3660D5}";

enum hvMode : std::int32_t { hvReadOnly = 0, hvWriteOnly = 1, hvReadWrite = 2 };
enum hvParameterType : std::int32_t {
	hvNumeric = 0,
	hvOnOff = 1,
	hvChannelStatus = 2,
	hvBoardStatus = 3,
};
enum hvConnectionType : std::int32_t { hvTCPIP = 0, hvRS232 = 1, hvKORBUS = 2 };
enum hvSystemPropertyType : std::int32_t {
	hvString = 0,
	hvSingle = 1,
	hvInteger = 2,
	hvLong = 3,
	hvBoolean = 4,
};

// Dispatch ids of IHVPowerSupply; 2, 7, 9 and 10 are not used.
namespace dispid {
inline constexpr std::int32_t ConnectionType = 1;
inline constexpr std::int32_t Address = 3;
inline constexpr std::int32_t Connect = 4;
inline constexpr std::int32_t Disconnect = 5;
inline constexpr std::int32_t GetCrateMap = 6;
inline constexpr std::int32_t CLibraryRelease = 8;
inline constexpr std::int32_t ParameterProperty = 11;
inline constexpr std::int32_t ChannelName = 12;
inline constexpr std::int32_t ParameterValue = 13;
inline constexpr std::int32_t SystemProperties = 14;
inline constexpr std::int32_t ParametersNames = 15;
inline constexpr std::int32_t SystemPropertyType = 16;
inline constexpr std::int32_t SystemPropertyMode = 17;
inline constexpr std::int32_t SystemPropertyValue = 18;
inline constexpr std::int32_t Commands = 19;
inline constexpr std::int32_t Execute = 20;
inline constexpr std::int32_t NumberOfSlots = 21;
} // namespace dispid

} // namespace tenvolt

#endif
