/*
 * Holds the plot palette and pure helpers: status words to texts and label colours, SI prefixes,
 * exponent scaling and the '#'-separated graph tags. InitGlobals copies the palette into Colors,
 * and NextFreeColor reads Colors, so it gives palette colours only after that call. The tag
 * readers split a tag on '#' and take fields by index; a missing or unparsable field gives 0 or an
 * empty string.
 */
#include "plots/Lib.h"

#include "plots/HVPlots.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace voltaryx::plots::Lib {
namespace {

constexpr std::array<widgets::OleColor, kPaletteSize> kPalette{
    0x00FF00, // green
    0x00FFFF, // yellow
    0x0000FF, // red
    0xFF0000, // blue
    0xFFFFFF, // white
    0xFFFF00, // cyan
    0xFF00FF, // magenta
    0x0080FF, // orange
    0xC0C0C0, // light grey
    0xC0FFFF, // light yellow
    0xC0FFC0, // light green
    0xC0C0FF, // light red
};

// Channel status bits.
constexpr std::int32_t kRampUp = 2;
constexpr std::int32_t kRampDown = 4;
constexpr std::int32_t kOverCurrent = 8;
constexpr std::int32_t kOverVoltage = 16;
constexpr std::int32_t kUnderVoltage = 32;
constexpr std::int32_t kExternalTrip = 64;
constexpr std::int32_t kHVMax = 128;
constexpr std::int32_t kExternalDisable = 256;
constexpr std::int32_t kInternalTrip = 512;
constexpr std::int32_t kCalibrationError = 1024;
constexpr std::int32_t kUnplugged = 2048;
constexpr std::int32_t kAlarmMask = kOverCurrent | kOverVoltage | kUnderVoltage;

// Board status bits.
constexpr std::int32_t kPowerFail = 1;
constexpr std::int32_t kFirmwareChecksum = 2;
constexpr std::int32_t kHVCalibration = 4;
constexpr std::int32_t kTempCalibration = 8;
constexpr std::int32_t kUnderTemperature = 16;
constexpr std::int32_t kOverTemperature = 32;

constexpr widgets::OleColor kRed = 0x0000FF;
constexpr widgets::OleColor kLightYellow = 0xC0FFFF;
constexpr widgets::OleColor kBlack = 0;

constexpr QChar kTagSeparator = u'#';

// Example: "Graph#3#1#VMon" splits into Graph, 3, 1 and VMon; field 3 gives VMon, and field 4
// gives an empty string.
QString tagField(const QString &tag, qsizetype field)
{
	const QStringList fields = tag.split(kTagSeparator);
	return field < fields.size() ? fields[field] : QString();
}

std::int16_t tagNumber(const QString &tag, qsizetype field)
{
	bool ok = false;
	// toShort fails on non-digits and on values outside the short range, e.g. "abc" or "40000",
	// and both give 0.
	const short value = tagField(tag, field).toShort(&ok);
	return ok ? value : 0;
}

} // namespace

void InitGlobals()
{
	Colors = kPalette;
}

widgets::OleColor NextFreeColor(const HVPlots &plots)
{
	for (const widgets::OleColor colour : Colors) {
		// Palette order decides: if the plots use green and red, yellow, the second entry, comes
		// back.
		const bool used = std::any_of(plots.begin(), plots.end(), [&](const auto &p) { return p->Color() == colour; });
		if (!used)
			return colour;
	}
	return 0;
}

QString ExpPrefix(std::int16_t exponent)
{
	switch (exponent) {
	case -9: return QStringLiteral("n");
	case -6: return QStringLiteral("u");
	case -3: return QStringLiteral("m");
	case 3: return QStringLiteral("k");
	case 6: return QStringLiteral("M");
	case 9: return QStringLiteral("G");
	default: return QString();
	}
}

QString ChStatusText(std::int32_t st)
{
	// The tests run in a fixed priority, so the first set bit checked decides: Unplugged outranks
	// everything, and ramping up outranks any trip or alarm.
	if (st & kUnplugged)
		return QStringLiteral("Unplugged");
	if (st & kCalibrationError)
		return QStringLiteral("Cal. Error");
	if (st & kRampUp)
		return QStringLiteral("Up");
	// While ramping down, a trip, over-current or disable is folded into the text; e.g. 4 | 64 =
	// 68 gives "E-Trp-Down".
	if (st & kRampDown) {
		if (st & kExternalTrip)
			return QStringLiteral("E-Trp-Down");
		if (st & kInternalTrip)
			return QStringLiteral("I-Trp-Down");
		if (st & kOverCurrent)
			return QStringLiteral("OVC-Down");
		if (st & kExternalDisable)
			return QStringLiteral("E-Dis-Down");
		return QStringLiteral("Down");
	}
	if (st & kExternalTrip)
		return QStringLiteral("E-Tripped");
	if (st & kInternalTrip)
		return QStringLiteral("I-Tripped");
	if (st & kExternalDisable)
		return QStringLiteral("Ext-Dis");
	// Over-current is tested before over-voltage, so 8 | 16 = 24 gives "OverCurrent"; a bit not
	// tested here, such as 1, leaves "Good".
	if (st & kOverCurrent)
		return QStringLiteral("OverCurrent");
	if (st & kOverVoltage)
		return QStringLiteral("OverVoltage");
	if (st & kHVMax)
		return QStringLiteral("HVMax");
	if (st & kUnderVoltage)
		return QStringLiteral("UnderVoltage");
	return QStringLiteral("Good");
}

QString BdStatusText(std::int32_t st)
{
	// The checksum bit (2) is tested before power fail (1), so 3 gives "FW Checksum Error".
	if (st & kFirmwareChecksum)
		return QStringLiteral("FW Checksum Error");
	if (st & kPowerFail)
		return QStringLiteral("Power Fail");
	if (st & kHVCalibration)
		return QStringLiteral("HV Cal. Error");
	if (st & kTempCalibration)
		return QStringLiteral("Temp. Cal. Error");
	if (st & kOverTemperature)
		return QStringLiteral("Over Temp.");
	if (st & kUnderTemperature)
		return QStringLiteral("Under Temp.");
	return QStringLiteral("Good");
}

widgets::OleColor StatusBackColor(std::int32_t st)
{
	// Only the over-current, over-voltage and under-voltage bits (8 | 16 | 32 = 56) count as an
	// alarm; a trip bit such as 64 alone keeps the button face.
	return (st & kAlarmMask) != 0 ? kRed : widgets::kButtonFace;
}

widgets::OleColor StatusForeColor(std::int32_t st)
{
	return (st & kAlarmMask) != 0 ? kLightYellow : kBlack;
}

QString MakeGraphTag(std::int16_t slot, std::int16_t macro_channel, const QString &parameter)
{
	return QStringLiteral("Graph#%1#%2#%3").arg(slot).arg(macro_channel).arg(parameter);
}

std::int16_t GetTagBoard(const QString &tag)
{
	return tagNumber(tag, 1);
}

std::int16_t GetTagChannel(const QString &tag)
{
	return tagNumber(tag, 2);
}

QString GetTagParName(const QString &tag)
{
	return tagField(tag, 3);
}

float InBaseUnits(float read, std::int16_t exponent)
{
	// Example: read 1.5 with exponent -3 gives 1.5 times 0.001, about 0.0015; exponent 0 keeps the
	// value.
	const auto factor = static_cast<float>(std::pow(10.0, exponent));
	return read * factor;
}

} // namespace voltaryx::plots::Lib
