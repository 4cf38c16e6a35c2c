#ifndef VOLTARYX_PLOTS_PICKERIMAGES_H
#define VOLTARYX_PLOTS_PICKERIMAGES_H

#include <QPixmap>

#include <array>

namespace voltaryx::plots {

inline constexpr int kPickerImageSide = 16; // pixels

/*
 * The four 16 x 16 images of the plot picker, in the order of its image
 * list: a parameter (a small chart), the no-drop sign (a red ring with a
 * bar), a channel (a connector) and a board (a circuit board).
 */
std::array<QPixmap, 4> drawPickerImages();

} // namespace voltaryx::plots

#endif
