/*
 * Wraps a late-bound dispatch client in typed calls for the windows. Helpers in the anonymous
 * namespace build arguments: text views, missing arguments for left-out options, and optional
 * out-parameters. Each public member runs its call inside described. On an automation::Error,
 * described has asked compose the words for the request, and fail appends statusWords for the
 * status and throws a ControlFailure. The raw getters return unconverted variants; their callers
 * convert them with valueAs inside described, so a conversion failure is reported like a failed
 * call.
 */
#include "forms/PowerSupply.h"

#include <HVPowerSupply/identity.h>
#include <automation/bstr.h>
#include <automation/guid.h>
#include <automation/hresult.h>

#include <QLocale>

#include <utility>

namespace voltaryx::forms {
namespace {

namespace id = tenvolt::dispid;

constexpr automation::CLSID kClassId = automation::make_guid(tenvolt::kClassIdText);

// Wraps value's own UTF-16 buffer with its length in code units, so value must outlive the Arg's
// use; every caller here uses it within the same call expression.
automation::Arg text(const QString &value)
{
	return automation::Arg(
	    std::u16string_view(reinterpret_cast<const char16_t *>(value.utf16()), static_cast<std::size_t>(value.size())));
}

// A left-out channel reaches the control as a missing argument, which is how board parameters are
// addressed rather than channel ones.
automation::Arg channel(std::optional<std::int16_t> value)
{
	return value ? automation::Arg(automation::SHORT{*value}) : automation::Arg(automation::missing);
}

// An output not wanted is passed as missing, so its target variant stays empty and is never
// converted.
automation::Arg output(bool wanted, automation::Variant &target)
{
	return wanted ? automation::Arg(automation::out(target)) : automation::Arg(automation::missing);
}

// Each string is read as Latin-1, one byte to one character, so no byte is dropped as invalid.
QStringList texts(const automation::Variant &value)
{
	QStringList out;
	for (const std::string &t : automation::to_strings(value))
		out.push_back(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
	return out;
}

// What a failed status means, in words, with its name.
std::string statusWords(automation::HRESULT hr)
{
	switch (hr) {
	case automation::E_FAIL: return "the control reported a failure (E_FAIL)";
	case automation::E_INVALIDARG: return "the control refused an argument (E_INVALIDARG)";
	case automation::DISP_E_TYPEMISMATCH: return "the answer is not of the kind asked for (DISP_E_TYPEMISMATCH)";
	case automation::DISP_E_OVERFLOW: return "the answer is outside the range of the kind asked for (DISP_E_OVERFLOW)";
	// Any other status is shown by the automation layer's text for it.
	default: return "the call failed with " + automation::hresult_text(hr);
	}
}

} // namespace

// The base keeps a generic description; what() is overridden to give the full text built by fail.
ControlFailure::ControlFailure(automation::HRESULT hr, std::string text)
    : automation::Error(hr, "a call of the control"), text_(std::move(text))
{}

void PowerSupply::fail(const automation::Error &failure, const QString &words)
{
	// For example, the words "ParameterValue of VMon, slot 2, channel 0" with E_FAIL give
	// "ParameterValue of VMon, slot 2, channel 0: the control reported a failure (E_FAIL)"; the
	// original status stays in hr().
	throw ControlFailure(failure.hr(), words.toStdString() + ": " + statusWords(failure.hr()));
}

// Each part is added only when given. For example, member "ChannelName", no name, Slot 3, Channel
// 1 and value "\"HV1\"" give "ChannelName of slot 3, channel 1, set to \"HV1\"". With a name, the
// slot follows after a comma instead.
QString PowerSupply::asked(const QString &member, const QString *name, std::optional<std::int16_t> Slot,
                           std::optional<std::int16_t> Channel, const QString *value)
{
	QString words = member;
	if (name)
		words += QStringLiteral(" of ") + *name;
	if (Slot)
		words += (name ? QStringLiteral(", slot ") : QStringLiteral(" of slot ")) + QString::number(*Slot);
	if (Channel)
		words += QStringLiteral(", channel ") + QString::number(*Channel);
	if (value)
		words += QStringLiteral(", set to ") + *value;
	return words;
}

// Each specialization hands the variant to the automation layer's matching conversion, which
// throws automation::Error on failure.
template <>
float PowerSupply::valueAs<float>(const automation::Variant &value)
{
	return automation::to_float(value);
}

template <>
double PowerSupply::valueAs<double>(const automation::Variant &value)
{
	return automation::to_double(value);
}

template <>
std::int16_t PowerSupply::valueAs<std::int16_t>(const automation::Variant &value)
{
	return automation::to_short(value);
}

template <>
std::int32_t PowerSupply::valueAs<std::int32_t>(const automation::Variant &value)
{
	return automation::to_long(value);
}

template <>
bool PowerSupply::valueAs<bool>(const automation::Variant &value)
{
	return automation::to_bool(value);
}

template <>
QString PowerSupply::valueAs<QString>(const automation::Variant &value)
{
	// The conversion works on a copy, so the caller's variant keeps its type; a result that is
	// already text skips change_type.
	automation::Variant converted(value);
	if (converted.vt() != automation::VT_BSTR)
		automation::check(converted.change_type(automation::VT_BSTR), "conversion of a result to text");
	const std::u16string_view view = automation::bstr_view(converted.ref().bstrVal);
	return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
}

PowerSupply PowerSupply::create()
{
	try {
		return PowerSupply(automation::DispatchClient::create(kClassId));
	} catch (const automation::Error &failure) {
		// The class loader's or the registry's own words ("class {...} is not
		// registered", "registry file ... is damaged, line 3: ..."), else the
		// failure's status.
		const std::string detail = automation::last_error_text();
		// The loader's own words are preferred when it left any; otherwise the failure's generic
		// text is used.
		throw ControlFailure(failure.hr(), detail.empty() ? failure.what() : detail);
	}
}

void PowerSupply::Connect(const QString &UserName, const QString &Password, std::optional<std::int32_t> ConnType,
                          const std::optional<QString> &Address) const
{
	described(
	    [&] {
		    // ConnType goes as a 32-bit LONG; a left-out ConnType or Address is sent as a missing
		    // argument.
		    control_.call(id::Connect, {text(UserName), text(Password),
		                                ConnType ? automation::Arg(automation::LONG{*ConnType})
		                                         : automation::Arg(automation::missing),
		                                Address ? text(*Address) : automation::Arg(automation::missing)});
	    },
	    [&] {
		    // The password stays out of the text.
		    QString words = QStringLiteral("Connect as ") + UserName;
		    if (Address)
			    words += QStringLiteral(" to ") + *Address;
		    return words;
	    });
}

void PowerSupply::Disconnect() const
{
	described([&] { control_.call(id::Disconnect); }, [] { return asked(QStringLiteral("Disconnect")); });
}

CrateMap PowerSupply::GetCrateMap(const CrateMapRequest &wanted) const
{
	// The call and every conversion run inside described, so a conversion failure also becomes a
	// ControlFailure and no partly filled map reaches the caller.
	return described([&] { return crateMap(wanted); }, [] { return asked(QStringLiteral("GetCrateMap")); });
}

CrateMap PowerSupply::crateMap(const CrateMapRequest &wanted) const
{
	// One variant for each possible output; those not wanted stay empty, and their fields in the
	// map keep their defaults.
	automation::Variant slot_total, channels, models, descriptions, serials, releases;
	control_.call(id::GetCrateMap, {output(wanted.NrOfSlots, slot_total), output(wanted.NrOfChArray, channels),
	                                output(wanted.ModelArray, models), output(wanted.DescriptionArray, descriptions),
	                                output(wanted.SerNumArray, serials), output(wanted.FwRelArray, releases)});
	CrateMap map;
	if (wanted.NrOfSlots)
		map.NrOfSlots = automation::to_short(slot_total);
	if (wanted.NrOfChArray) {
		// The SHORTs are copied element by element into the map's int16_t list.
		const std::vector<automation::SHORT> counts = automation::to_shorts(channels);
		map.NrOfChArray.assign(counts.begin(), counts.end());
	}
	if (wanted.ModelArray)
		map.ModelArray = texts(models);
	if (wanted.DescriptionArray)
		map.DescriptionArray = texts(descriptions);
	if (wanted.SerNumArray)
		map.SerNumArray = texts(serials);
	if (wanted.FwRelArray)
		map.FwRelArray = texts(releases);
	return map;
}

// The three raw getters return unconverted results and throw plain automation::Error; callers wrap
// them in described with valueAs.
automation::Variant PowerSupply::getSystemPropertyValue(const QString &PropertyName) const
{
	return control_.get(id::SystemPropertyValue, {text(PropertyName)});
}

automation::Variant PowerSupply::getParameterProperty(std::int16_t Slot, const QString &ParameterName,
                                                      const QString &PropertyName,
                                                      std::optional<std::int16_t> Channel) const
{
	return control_.get(id::ParameterProperty,
	                    {automation::SHORT{Slot}, text(ParameterName), text(PropertyName), channel(Channel)});
}

automation::Variant PowerSupply::getParameterValue(std::int16_t Slot, const QString &ParameterName,
                                                   std::optional<std::int16_t> Channel) const
{
	return control_.get(id::ParameterValue, {automation::SHORT{Slot}, text(ParameterName), channel(Channel)});
}

template <typename Value>
void PowerSupply::putParameterValue(std::int16_t Slot, const QString &ParameterName,
                                    std::optional<std::int16_t> Channel, Value value) const
{
	// Defined here only, which suffices because the two setParameterValue overloads in this file
	// are its only users.
	described(
	    [&] {
		    control_.put(id::ParameterValue, {automation::SHORT{Slot}, text(ParameterName), channel(Channel)},
		                 automation::Arg(value));
	    },
	    [&] {
		    // A SHORT is widened to double for display; the shortest form gives 1500 for 1500.0,
		    // 0.1 for 0.1 and 1 for a SHORT 1.
		    const QString shown = QString::number(value, 'g', QLocale::FloatingPointShortest);
		    return asked(QStringLiteral("ParameterValue"), &ParameterName, Slot, Channel, &shown);
	    });
}

void PowerSupply::setParameterValue(std::int16_t Slot, const QString &ParameterName,
                                    std::optional<std::int16_t> Channel, double Value) const
{
	// Sent as a DOUBLE variant, so the control receives a floating value.
	putParameterValue(Slot, ParameterName, Channel, automation::DOUBLE{Value});
}

void PowerSupply::setParameterValue(std::int16_t Slot, const QString &ParameterName,
                                    std::optional<std::int16_t> Channel, std::int16_t Value) const
{
	// Sent as a SHORT variant, so an on/off value reaches the control as an integer rather than a
	// double.
	putParameterValue(Slot, ParameterName, Channel, automation::SHORT{Value});
}

QString PowerSupply::ChannelName(std::int16_t Slot, std::int16_t Channel) const
{
	return described(
	    [&] {
		    // The name is converted to text inside described, so a non-text answer that cannot be
		    // converted is reported with the slot and channel.
		    return valueAs<QString>(
		        control_.get(id::ChannelName, {automation::SHORT{Slot}, automation::SHORT{Channel}}));
	    },
	    [&] { return asked(QStringLiteral("ChannelName"), nullptr, Slot, Channel); });
}

void PowerSupply::setChannelName(std::int16_t Slot, std::int16_t Channel, const QString &Name) const
{
	described(
	    [&] {
		    control_.put(id::ChannelName, {automation::SHORT{Slot}, automation::SHORT{Channel}}, text(Name));
	    },
	    [&] {
		    // Quoted so an empty or space-padded name is visible in the message, e.g. set to "".
		    const QString value = QLatin1Char('"') + Name + QLatin1Char('"');
		    return asked(QStringLiteral("ChannelName"), nullptr, Slot, Channel, &value);
	    });
}

QStringList PowerSupply::ParametersNames(std::int16_t Slot, std::optional<std::int16_t> Channel) const
{
	return described(
	    [&] {
		    // The names come back as an array converted by texts; an empty result gives an empty
		    // list.
		    return texts(control_.get(id::ParametersNames, {automation::SHORT{Slot}, channel(Channel)}));
	    },
	    [&] { return asked(QStringLiteral("ParametersNames"), nullptr, Slot, Channel); });
}

} // namespace voltaryx::forms
