#include "module_data.h"

#include <array>

namespace tenvolt {

namespace {

// One hex digit per pixel, an index into the standard 16-colour palette
// below; the top row first. A framed front plate with a yellow flash on a
// dark display, a red and a green lamp and a switch.
constexpr std::array<std::string_view, kToolboxBitmapHeight> kPixels = {
    "7777777777777777777", "7000000000000000007", "70FFFFFFFFFFFFFF807", "70F7777777777777807", "70F7000000000007807",
    "70F7000000BB0007807", "70F700000BB00007807", "70F70000BB000007807", "70F7000BBBBB0007807", "70F700000BB00007807",
    "70F70000BB000007807", "70F7000BB0000007807", "70F700BB00000007807", "70F700B000000007807", "70F7000000000007807",
    "70F7777777777777807", "70F7997AA7788887807", "70F7997AA77FFFF7807", "70F7777777777777807", "7088888888888888807",
    "7000000000000000007", "7777777777777777777",
};

// Blue, green, red, reserved: the order of a BMP colour table.
constexpr std::array<std::array<std::uint8_t, 4>, 16> kPalette = {{
    {0x00, 0x00, 0x00, 0},
    {0x00, 0x00, 0x80, 0},
    {0x00, 0x80, 0x00, 0},
    {0x00, 0x80, 0x80, 0},
    {0x80, 0x00, 0x00, 0},
    {0x80, 0x00, 0x80, 0},
    {0x80, 0x80, 0x00, 0},
    {0xC0, 0xC0, 0xC0, 0},
    {0x80, 0x80, 0x80, 0},
    {0x00, 0x00, 0xFF, 0},
    {0x00, 0xFF, 0x00, 0},
    {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0x00, 0x00, 0},
    {0xFF, 0x00, 0xFF, 0},
    {0xFF, 0xFF, 0x00, 0},
    {0xFF, 0xFF, 0xFF, 0},
}};

constexpr bool rows_have_bitmap_width()
{
	for (std::string_view row : kPixels)
		if (row.size() != kToolboxBitmapWidth)
			return false;
	return true;
}
static_assert(rows_have_bitmap_width());

constexpr std::uint8_t hex_value(char c)
{
	return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Two pixels a byte, each row padded to a multiple of 4 bytes.
constexpr std::size_t kRowBytes = ((kToolboxBitmapWidth + 1) / 2 + 3) / 4 * 4;
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kPaletteBytes = 16 * 4;
constexpr std::size_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes + kPaletteBytes;
static_assert(kPixelOffset + kRowBytes * kToolboxBitmapHeight == kToolboxBitmapBytes);

using BitmapBytes = std::array<std::uint8_t, kToolboxBitmapBytes>;

constexpr void put_u16(BitmapBytes &out, std::size_t &at, std::uint32_t value)
{
	out[at++] = static_cast<std::uint8_t>(value & 0xFF);
	out[at++] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

constexpr void put_u32(BitmapBytes &out, std::size_t &at, std::uint32_t value)
{
	put_u16(out, at, value & 0xFFFF);
	put_u16(out, at, value >> 16);
}

constexpr BitmapBytes build_bitmap()
{
	BitmapBytes out{};
	std::size_t at = 0;
	out[at++] = 'B';
	out[at++] = 'M';
	put_u32(out, at, kToolboxBitmapBytes);
	put_u32(out, at, 0);
	put_u32(out, at, kPixelOffset);

	put_u32(out, at, kInfoHeaderBytes);
	put_u32(out, at, kToolboxBitmapWidth);
	put_u32(out, at, kToolboxBitmapHeight);
	put_u16(out, at, 1); // planes
	put_u16(out, at, 4); // bits per pixel
	put_u32(out, at, 0); // no compression
	put_u32(out, at, kRowBytes * kToolboxBitmapHeight);
	put_u32(out, at, 0); // no preferred resolution
	put_u32(out, at, 0);
	put_u32(out, at, 16); // colours used
	put_u32(out, at, 0);

	for (const auto &colour : kPalette)
		for (std::uint8_t component : colour)
			out[at++] = component;

	// Rows are stored from the bottom up; the padding stays 0.
	for (std::size_t y = 0; y < kPixels.size(); ++y) {
		const std::string_view row = kPixels[kPixels.size() - 1 - y];
		const std::size_t row_start = at + y * kRowBytes;
		for (std::size_t x = 0; x < row.size(); x += 2) {
			const std::uint8_t high = hex_value(row[x]);
			const std::uint8_t low = x + 1 < row.size() ? hex_value(row[x + 1]) : 0;
			out[row_start + x / 2] = static_cast<std::uint8_t>(high << 4 | low);
		}
	}
	return out;
}

// Built at compile time, so that the bytes lie in the module's own image.
constexpr BitmapBytes kBitmap = build_bitmap();

} // namespace

std::span<const std::uint8_t> toolbox_bitmap()
{
	return kBitmap;
}

const VersionInfo &version_info()
{
	static constexpr VersionInfo kInfo{
	    {1, 1, 0, 0},
	    {1, 1, 0, 0},
	    "1, 1, 0, 0",
	    "1, 1, 0, 0",
	    "TOLM_Tenvolt Module",
	    "TOLM_Tenvolt Module",
	    "TOLM_Tenvolt",
	    "TOLM_Tenvolt.DLL",
	    true,
	    0x0409,
	    1200,
	};
	return kInfo;
}

} // namespace tenvolt
