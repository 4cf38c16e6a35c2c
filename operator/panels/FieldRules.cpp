/*
 * Formats prefixed set values and reads a slot from a panel tag.
 */
#include "panels/FieldRules.h"

#include "plots/Lib.h"

namespace voltaryx::panels {

QString prefixedFormat(std::int16_t exponent, const QString &unit)
{
	return QStringLiteral(" \"") + plots::Lib::ExpPrefix(exponent) + unit + u'"';
}

std::optional<std::int16_t> slotFromTag(const QString &tag)
{
	bool ok = false;
	// Drops the three tag letters: "Mon 5" gives 5.
	const short slot = tag.mid(3).trimmed().toShort(&ok);
	if (!ok)
		return std::nullopt;
	return slot;
}

} // namespace voltaryx::panels
