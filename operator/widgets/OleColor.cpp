#include "widgets/OleColor.h"

namespace voltaryx::widgets {
namespace {

// The system colour indexes the windows use, with the palette role of each.
QPalette::ColorRole systemRole(int index)
{
	switch (index) {
	case 5: return QPalette::Base;        // window background
	case 8: return QPalette::Text;        // window text
	case 18: return QPalette::ButtonText; // button text
	case 15:                              // button face
	default: return QPalette::Button;
	}
}

} // namespace

QColor toQColor(OleColor color, const QPalette &palette)
{
	const auto bits = static_cast<std::uint32_t>(color);
	if (bits & static_cast<std::uint32_t>(kSystemColorFlag))
		return palette.color(QPalette::Active, systemRole(static_cast<int>(bits & 0xFFu)));
	return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
	              static_cast<int>((bits >> 16) & 0xFFu));
}

OleColor fromQColor(const QColor &color)
{
	const QColor rgb = color.toRgb();
	return static_cast<OleColor>(static_cast<std::uint32_t>(rgb.red()) |
	                             (static_cast<std::uint32_t>(rgb.green()) << 8) |
	                             (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

} // namespace voltaryx::widgets
