#ifndef VOLTARYX_PANELS_FIELDRULES_H
#define VOLTARYX_PANELS_FIELDRULES_H

#include <QString>

#include <cstdint>
#include <optional>

namespace voltaryx::panels {

/*
 * The format text of a prefixed set value: a blank, then the prefix of
 * `exponent` and the unit in double quotes (3 and "V" give ` "kV"`; an
 * exponent without a prefix gives the bare unit, ` "V"`).
 */
QString prefixedFormat(std::int16_t exponent, const QString &unit);

/* The slot of a panel tag ("Mon" and the slot number), or none when the rest is no 16-bit number. */
std::optional<std::int16_t> slotFromTag(const QString &tag);

} // namespace voltaryx::panels

#endif
