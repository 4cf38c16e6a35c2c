/*
 * Renders a double through a small format language and reads typed text back the same way.
 * parseFormat splits a format into literal runs, prefix slots, a fixed-point flag and the trimmed
 * unit. formatNumber scales the value by the kPrefixes entry that prefixFor picks, then appends
 * the items after numberText. parseNumber reads a leading number and then strips the unit and one
 * prefix letter. Each call parses the format again.
 */
#include "widgets/NumberFormat.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace voltaryx::widgets {
namespace {

struct Prefix {
	int exponent;
	const char *letter;
};

// Ordered by exponent; index kUnscaled has no letter.
constexpr std::array<Prefix, 9> kPrefixes{{
    {-12, "p"},
    {-9, "n"},
    {-6, "u"},
    {-3, "m"},
    {0, ""},
    {3, "k"},
    {6, "M"},
    {9, "G"},
    {12, "T"},
}};
// Index of the exponent-0 entry, where the value is shown unscaled and the letter is empty.
constexpr std::size_t kUnscaled = 4;

constexpr int kSignificantDigits = 6;
constexpr int kFixedDecimals = 3;

enum class ItemKind { Literal, Prefix };

struct Item {
	ItemKind kind;
	QString text;
};

struct Parsed {
	std::vector<Item> items;
	bool fixed_point = false;
	bool has_prefix = false;
	QString unit; // every literal character, blanks trimmed
};

// One pass over the format: a quote toggles quoting, and outside quotes k ends the pending literal
// and adds a prefix slot, while . only sets fixed_point. Example: ` k"V"` gives the items blank,
// prefix and "V", and the unit "V".
Parsed parseFormat(const QString &format)
{
	Parsed parsed;
	QString literal;
	auto flush = [&] {
		if (!literal.isEmpty())
			parsed.items.push_back({ItemKind::Literal, literal});
		literal.clear();
	};
	bool quoted = false;
	for (const QChar c : format) {
		if (c == u'"') {
			quoted = !quoted;
		} else if (quoted) {
			literal += c;
			parsed.unit += c;
		} else if (c == u'k') {
			flush();
			parsed.items.push_back({ItemKind::Prefix, {}});
			parsed.has_prefix = true;
		} else if (c == u'.') {
			parsed.fixed_point = true;
		} else {
			literal += c;
			parsed.unit += c;
		}
	}
	flush();
	parsed.unit = parsed.unit.trimmed();
	return parsed;
}

QString numberText(double value, bool fixed_point)
{
	if (std::isnan(value))
		return QStringLiteral("NaN");
	if (std::isinf(value))
		return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
	QString text;
	if (fixed_point) {
		// Example: 50 gives "50.000", then "50." once the zeros go, then "50". -0.0001 ends as
		// "-0", which the check below turns into "0".
		text = QString::number(value, 'f', kFixedDecimals);
		while (text.endsWith(u'0'))
			text.chop(1);
		if (text.endsWith(u'.'))
			text.chop(1);
	} else {
		text = QString::number(value, 'g', kSignificantDigits);
	}
	if (text == u"-0")
		text = QStringLiteral("0");
	return text;
}

// Index into kPrefixes for a value, after rounding to the digits shown, so
// that 999.9996 becomes "1 k" and not "1000".
std::size_t prefixFor(double value, bool fixed_point)
{
	if (value == 0.0 || !std::isfinite(value))
		return kUnscaled;
	const double magnitude = std::fabs(value);
	// Power-of-1000 group from the magnitude: 0.00012 has log10 -3.92, so group -2, index 2 ("u")
	// and scaled value 120. Groups beyond the table clamp to the p or T entry.
	int group = static_cast<int>(std::floor(std::log10(magnitude) / 3.0));
	auto clampIndex = [](int g) {
		const int index = g + static_cast<int>(kUnscaled);
		return static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(kPrefixes.size()) - 1));
	};
	std::size_t index = clampIndex(group);
	const double scaled = magnitude / std::pow(10.0, kPrefixes[index].exponent);
	// Rounding can carry to 1000: 999.9996 shows as "1000" with six digits, so the next prefix is
	// taken. At T there is no higher entry, and the value stays scaled by T.
	if (numberText(scaled, fixed_point).toDouble() >= 1000.0 && index + 1 < kPrefixes.size())
		++index;
	return index;
}

} // namespace

QString formatNumber(double value, const QString &format)
{
	const Parsed parsed = parseFormat(format);
	std::size_t prefix = kUnscaled;
	if (parsed.has_prefix)
		prefix = prefixFor(value, parsed.fixed_point);
	const double shown = value / std::pow(10.0, kPrefixes[prefix].exponent);

	QString text = numberText(shown, parsed.fixed_point);
	// Every prefix slot gets the same letter, and literals follow as written after the number.
	for (const Item &item : parsed.items)
		text += item.kind == ItemKind::Prefix ? QString::fromLatin1(kPrefixes[prefix].letter) : item.text;
	return text;
}

std::optional<double> parseNumber(const QString &text, const QString &format)
{
	static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
	const QRegularExpressionMatch match = number.match(text);
	if (!match.hasMatch())
		return std::nullopt;
	bool ok = false;
	double value = match.captured(1).toDouble(&ok);
	if (!ok)
		return std::nullopt;

	const Parsed parsed = parseFormat(format);
	// Text after the number, blanks trimmed. The unit is removed only from its end, so "1.5 kV"
	// with ` k"V"` leaves "k" and yields 1500.
	QString rest = text.mid(match.capturedEnd(0)).trimmed();
	if (!parsed.unit.isEmpty() && rest.endsWith(parsed.unit))
		rest = rest.chopped(parsed.unit.size()).trimmed();
	if (rest.isEmpty())
		return value;
	if (!parsed.has_prefix)
		return std::nullopt;
	if (rest == u"µ")
		rest = QStringLiteral("u");
	for (const Prefix &prefix : kPrefixes) {
		// Skips the entry with an empty letter, so what is left must equal exactly one letter.
		if (*prefix.letter != '\0' && rest == QLatin1String(prefix.letter))
			return value * std::pow(10.0, prefix.exponent);
	}
	return std::nullopt;
}

} // namespace voltaryx::widgets
