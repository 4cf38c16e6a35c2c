// Identity of the module TOLM_Tenvolt and its one class HVPowerSupply: the
// public part (class id, enumerations, dispatch ids) and the identifiers and
// names that only the module and its type library need.
#ifndef CONTROL_SRC_IDENTITY_H
#define CONTROL_SRC_IDENTITY_H

#include <HVPowerSupply/identity.h>

#include <cstdint>
#include <string_view>

namespace tenvolt {

inline constexpr std::string_view kInterfaceIdText = "{4D77E5E3-5896-11D4-BE09-0050DA3660D5}";
inline constexpr std::string_view kTypeLibraryIdText = "{4D77E5D4-5896-11D4-BE09-0050DA3660D5}";

inline constexpr std::string_view kClassName = "HVPowerSupply";
inline constexpr std::string_view kClassHelp = "HVPowerSupply Class";
inline constexpr std::string_view kInterfaceName = "IHVPowerSupply";
inline constexpr std::string_view kInterfaceHelp = "IHVPowerSupply Interface";
inline constexpr std::string_view kTypeLibraryName = "TOLM_TENVOLTLib";
inline constexpr std::string_view kTypeLibraryHelp = "TOLM Tenvolt 1.0 Object Library";
inline constexpr std::uint16_t kTypeLibraryMajor = 1;
inline constexpr std::uint16_t kTypeLibraryMinor = 0;
inline constexpr std::uint32_t kTypeLibraryLocale = 0x0409;

inline constexpr std::string_view kProgId = "TOLM_Tenvolt.HVPowerSupply.1";
inline constexpr std::string_view kVersionIndependentProgId = "TOLM_Tenvolt.HVPowerSupply";

// Module resource numbers, kept as on the original desktop so that the
// registration entries ("<module>, 102") read the same.
inline constexpr int kTypeLibraryResource = 1;
inline constexpr int kToolboxBitmapResource = 102;
inline constexpr int kRegistryScriptResource = 103;

} // namespace tenvolt

#endif
