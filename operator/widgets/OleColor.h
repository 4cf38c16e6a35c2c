#ifndef VOLTARYX_WIDGETS_OLECOLOR_H
#define VOLTARYX_WIDGETS_OLECOLOR_H

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace voltaryx::widgets {

/*
 * Colour values as the windows keep them: 0x00BBGGRR (red in the low byte),
 * or, with the top bit set, a reference to a system colour by its index in
 * the low byte (0x8000000F is the button face). A system colour is not a
 * fixed colour: it is resolved against the palette of the widget that
 * shows it.
 */
using OleColor = std::int32_t;

inline constexpr OleColor kSystemColorFlag = static_cast<OleColor>(0x80000000u);
inline constexpr OleColor kButtonFace = static_cast<OleColor>(0x8000000Fu);

/*
 * The colour to paint for an OleColor. System colours map to the palette
 * role that plays their part (button face to QPalette::Button, window
 * background to Base, window text to Text, button text to ButtonText);
 * an unknown system index falls back to the button face.
 */
QColor toQColor(OleColor color, const QPalette &palette);

/* The OleColor of a plain colour (alpha dropped). */
OleColor fromQColor(const QColor &color);

} // namespace voltaryx::widgets

#endif
