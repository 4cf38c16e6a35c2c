// Data that the module carries about itself: its toolbox bitmap and its
// version information.
#ifndef CONTROL_SRC_MODULE_DATA_H
#define CONTROL_SRC_MODULE_DATA_H

#include <cstdint>
#include <span>
#include <string_view>

namespace tenvolt {

inline constexpr int kToolboxBitmapWidth = 19;
inline constexpr int kToolboxBitmapHeight = 22;
inline constexpr std::size_t kToolboxBitmapBytes = 382;

// The 16-colour toolbox bitmap (resource 102), 19 by 22 pixels, as the bytes
// of a BMP file; they lie in the module's image, as its resources must.
std::span<const std::uint8_t> toolbox_bitmap();

struct VersionInfo {
	std::uint16_t file_version[4];
	std::uint16_t product_version[4];
	std::string_view file_version_text;
	std::string_view product_version_text;
	std::string_view file_description;
	std::string_view product_name;
	std::string_view internal_name;
	std::string_view original_file_name;
	bool ole_self_register;  // the empty "OLESelfRegister" entry
	std::uint16_t language;  // 0x0409, US English
	std::uint16_t code_page; // 1200, Unicode
};

const VersionInfo &version_info();

} // namespace tenvolt

#endif
