#ifndef VOLTARYX_WIDGETS_NUMBERFORMAT_H
#define VOLTARYX_WIDGETS_NUMBERFORMAT_H

#include <QString>

#include <bit>
#include <cstdint>
#include <optional>

namespace voltaryx::widgets {

/*
 * The format language of numeric fields and chart axes.
 *
 * A format text says what follows the number; the number itself always
 * comes first. The format is read left to right:
 *
 *   "text"   Text in double quotes is copied unchanged. A quote that is
 *            never closed runs to the end of the format.
 *   k        Automatic SI prefix. The number is scaled by a power of 1000
 *            so that it lies in [1, 1000) and the prefix letter stands here:
 *            p n u m (none) k M G T, for 1e-12 to 1e12 (u stands for micro,
 *            as in the unit texts the panels build). Zero, and magnitudes
 *            beyond that range, take the nearest end of the range or none.
 *   .        Fixed-point number: at most three decimals, trailing zeros
 *            dropped, never an exponent. Renders nothing itself.
 *   other    Any other character outside quotes, a blank included, is
 *            copied unchanged.
 *
 * Without "." the number has at most six significant digits, trailing
 * zeros dropped, and an exponent only below 1e-4 or from 1e6 on. An empty
 * format gives the bare number. Numbers use the C locale (a point, no
 * thousands separator).
 *
 * Examples: 1500 with ` k"V"` gives "1.5 kV"; 0.00012 with ` k"A"` gives
 * "120 uA"; 50 with `. "V/s"` gives "50 V/s"; 1.5 with ` "kV"` gives
 * "1.5 kV"; 2 with `"V"` gives "2V".
 */
QString formatNumber(double value, const QString &format);

/*
 * True when a and b are the same double bit for bit (so -0 differs from 0
 * and a NaN equals itself): values that a widget shows alike whatever it
 * does with them, so that showing the second after the first can be skipped.
 */
inline bool identical(double a, double b)
{
	return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

/*
 * Reads back what an operator typed into a field of the given format.
 *
 * Accepts a number (sign, decimals, exponent), optionally followed by the
 * format's unit text (its literal characters, blanks trimmed) and, when the
 * format has `k`, an SI prefix letter before the unit ("1.5 kV", "1.5k",
 * "1500 V" in a ` k"V"` field). Blanks around the parts are ignored; "µ" is
 * read as micro. Returns nothing for any other text.
 */
std::optional<double> parseNumber(const QString &text, const QString &format);

} // namespace voltaryx::widgets

#endif
