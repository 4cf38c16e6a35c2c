#ifndef VOLTARYX_PLOTS_LIB_H
#define VOLTARYX_PLOTS_LIB_H

#include "widgets/OleColor.h"

#include <QString>

#include <array>
#include <cstdint>

namespace voltaryx::plots {

class HVPlots;

/*
 * The shared module of the operator program: the plot palette and the
 * small pure functions that the main window, the board panels and the
 * graph windows share. Colours are 0x00BBGGRR values (widgets/OleColor.h).
 */
namespace Lib {

inline constexpr std::size_t kPaletteSize = 12;

/* The plot palette; zeros until InitGlobals() has run, then fixed. */
inline std::array<widgets::OleColor, kPaletteSize> Colors{};

/* Fills Colors with the 12 palette colours, green first. */
void InitGlobals();

/* The first palette colour that no plot of the list uses, or 0 when all are used. */
widgets::OleColor NextFreeColor(const HVPlots &plots);

/* The SI prefix of a decimal exponent: "n" for -9 ... "G" for 9; "" for any other. */
QString ExpPrefix(std::int16_t exponent);

/*
 * A value read in the units of its parameter's exponent, in base units:
 * `read` times 10 to `exponent` taken as a single-precision float, a
 * single-precision product. The panels' monitored fields and the macro-channel
 * graph window's samples are scaled by it.
 */
float InBaseUnits(float read, std::int16_t exponent);

/* The text of a channel status word ("Good", "Up", "OverCurrent", ...). */
QString ChStatusText(std::int32_t status);

/* The text of a board status word ("Good", "Power Fail", ...). */
QString BdStatusText(std::int32_t status);

/* Back colour of a status label: red during an over-current, over- or
   under-voltage alarm, else the button face (a system colour). */
widgets::OleColor StatusBackColor(std::int32_t status);

/* Text colour of a status label: light yellow during an alarm, else black. */
widgets::OleColor StatusForeColor(std::int32_t status);

/* "Graph#" slot "#" macro channel "#" parameter name, e.g. Graph#3#1#VMon. */
QString MakeGraphTag(std::int16_t slot, std::int16_t macro_channel, const QString &parameter);

/*
 * The parts of a tag made by MakeGraphTag: the slot, the macro channel and
 * the parameter name. A missing or unreadable field gives 0 or "".
 */
std::int16_t GetTagBoard(const QString &tag);
std::int16_t GetTagChannel(const QString &tag);
QString GetTagParName(const QString &tag);

} // namespace Lib
} // namespace voltaryx::plots

#endif
