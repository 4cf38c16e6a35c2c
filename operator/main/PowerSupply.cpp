/*
 * Implements the typed calls on the control: each member packs its Qt arguments into an
 * automation::Arg list, in the order the control's member takes them, and calls `control_` by
 * dispatch id with call, get or put. Left-out optional inputs and unwanted outputs are passed as
 * missing arguments through the helpers below. Results come back through toQVariant, or through
 * texts for array results. Any automation::Error thrown by the client or by a conversion passes to
 * the caller unchanged.
 */
#include "main/PowerSupply.h"

#include <automation/bstr.h>

namespace voltaryx {
namespace {

// Dispatch ids of IHVPowerSupply.
namespace id {
// ChannelName and ParameterValue each serve both a get and a put with the same id; only the call
// kind tells reading from writing.
constexpr automation::DISPID Connect = 4;
constexpr automation::DISPID Disconnect = 5;
constexpr automation::DISPID GetCrateMap = 6;
constexpr automation::DISPID ParameterProperty = 11;
constexpr automation::DISPID ChannelName = 12;
constexpr automation::DISPID ParameterValue = 13;
constexpr automation::DISPID ParametersNames = 15;
constexpr automation::DISPID SystemPropertyValue = 18;
} // namespace id

// Passes the string's UTF-16 code units with their count in units, so a QString of n units reaches
// the control as n characters.
automation::Arg text(const QString &value)
{
	return automation::Arg(
	    std::u16string_view(reinterpret_cast<const char16_t *>(value.utf16()), static_cast<std::size_t>(value.size())));
}

// A channel left out becomes a missing argument, which the control takes as a board-level request.
automation::Arg channel(std::optional<std::int16_t> value)
{
	return value ? automation::Arg(automation::SHORT{*value}) : automation::Arg(automation::missing);
}

// In GetCrateMap the caller's pointers convert to `wanted`: a non-null pointer passes `target` as
// an out argument for the control to fill, a null one passes missing.
automation::Arg output(bool wanted, automation::Variant &target)
{
	return wanted ? automation::Arg(automation::out(target)) : automation::Arg(automation::missing);
}

// Each byte is read as one Latin-1 character, so no byte sequence is rejected; bytes above 0x7F
// become single accented characters.
QStringList texts(const automation::Variant &value)
{
	QStringList out;
	for (const std::string &t : automation::to_strings(value))
		out.push_back(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
	return out;
}

} // namespace

QVariant toQVariant(const automation::Variant &value)
{
	const automation::VARIANT &raw = value.ref();
	// 16- and 32-bit integers both become int, so callers cannot tell them apart by type.
	switch (raw.vt) {
	case automation::VT_EMPTY: return {};
	case automation::VT_I2: return static_cast<int>(raw.iVal);
	case automation::VT_I4: return static_cast<int>(raw.lVal);
	case automation::VT_R4: return raw.fltVal;
	case automation::VT_R8: return raw.dblVal;
	// Any non-zero boolVal counts as true.
	case automation::VT_BOOL: return raw.boolVal != 0;
	case automation::VT_BSTR: {
		const std::u16string_view view = automation::bstr_view(raw.bstrVal);
		return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
	}
	// The message carries the raw kind number, for example "result of kind 8209 has no Qt value".
	default:
		throw automation::Error(automation::DISP_E_TYPEMISMATCH,
		                        "result of kind " + std::to_string(raw.vt) + " has no Qt value");
	}
}

PowerSupply PowerSupply::create()
{
	return PowerSupply(automation::DispatchClient::create(kClassId));
}

void PowerSupply::Connect(const QString &UserName, const QString &Password, std::optional<std::int32_t> ConnType,
                          const std::optional<QString> &Address) const
{
	// The four arguments always go in this order; a ConnType or Address left out still takes its
	// place as missing.
	control_.call(id::Connect,
	              {text(UserName), text(Password),
	               ConnType ? automation::Arg(automation::LONG{*ConnType}) : automation::Arg(automation::missing),
	               Address ? text(*Address) : automation::Arg(automation::missing)});
}

void PowerSupply::Disconnect() const
{
	control_.call(id::Disconnect);
}

void PowerSupply::GetCrateMap(std::int16_t *NrOfSlots, std::vector<std::int16_t> *NrOfChArray, QStringList *ModelArray,
                              QStringList *DescriptionArray, QStringList *SerNumArray, QStringList *FwRelArray) const
{
	// All six Variants exist on every call, but only those passed through output are filled; the
	// others stay empty and are never converted.
	automation::Variant slot_total, channels, models, descriptions, serials, releases;
	control_.call(id::GetCrateMap,
	              {output(NrOfSlots, slot_total), output(NrOfChArray, channels), output(ModelArray, models),
	               output(DescriptionArray, descriptions), output(SerNumArray, serials), output(FwRelArray, releases)});
	// Convert everything before writing anything, so a failure leaves the
	// caller's variables as they were.
	const std::int16_t slot_count = NrOfSlots ? automation::to_short(slot_total) : 0;
	const std::vector<automation::SHORT> channel_counts =
	    NrOfChArray ? automation::to_shorts(channels) : std::vector<automation::SHORT>{};
	const QStringList model_list = ModelArray ? texts(models) : QStringList{};
	const QStringList description_list = DescriptionArray ? texts(descriptions) : QStringList{};
	const QStringList serial_list = SerNumArray ? texts(serials) : QStringList{};
	const QStringList release_list = FwRelArray ? texts(releases) : QStringList{};
	if (NrOfSlots)
		*NrOfSlots = slot_count;
	if (NrOfChArray)
		NrOfChArray->assign(channel_counts.begin(), channel_counts.end());
	if (ModelArray)
		*ModelArray = model_list;
	if (DescriptionArray)
		*DescriptionArray = description_list;
	if (SerNumArray)
		*SerNumArray = serial_list;
	if (FwRelArray)
		*FwRelArray = release_list;
}

// The property is read by name through a property get; the kind of the result depends on the
// property.
QVariant PowerSupply::SystemPropertyValue(const QString &PropertyName) const
{
	return toQVariant(control_.get(id::SystemPropertyValue, {text(PropertyName)}));
}

QVariant PowerSupply::ParameterProperty(std::int16_t Slot, const QString &ParameterName, const QString &PropertyName,
                                        std::optional<std::int16_t> Channel) const
{
	return toQVariant(control_.get(
	    id::ParameterProperty, {automation::SHORT{Slot}, text(ParameterName), text(PropertyName), channel(Channel)}));
}

QVariant PowerSupply::ParameterValue(std::int16_t Slot, const QString &ParameterName,
                                     std::optional<std::int16_t> Channel) const
{
	return toQVariant(
	    control_.get(id::ParameterValue, {automation::SHORT{Slot}, text(ParameterName), channel(Channel)}));
}

void PowerSupply::setParameterValue(std::int16_t Slot, const QString &ParameterName,
                                    std::optional<std::int16_t> Channel, double Value) const
{
	control_.put(id::ParameterValue, {automation::SHORT{Slot}, text(ParameterName), channel(Channel)},
	             automation::DOUBLE{Value});
}

// This overload is chosen by a std::int16_t argument and sends a SHORT; a double argument selects
// the overload above, which sends a DOUBLE.
void PowerSupply::setParameterValue(std::int16_t Slot, const QString &ParameterName,
                                    std::optional<std::int16_t> Channel, std::int16_t Value) const
{
	control_.put(id::ParameterValue, {automation::SHORT{Slot}, text(ParameterName), channel(Channel)},
	             automation::SHORT{Value});
}

QString PowerSupply::ChannelName(std::int16_t Slot, std::int16_t Channel) const
{
	// The name goes through toQVariant first, so an empty result gives an empty QString and a
	// non-text kind throws.
	return toQVariant(control_.get(id::ChannelName, {automation::SHORT{Slot}, automation::SHORT{Channel}})).toString();
}

void PowerSupply::setChannelName(std::int16_t Slot, std::int16_t Channel, const QString &Name) const
{
	control_.put(id::ChannelName, {automation::SHORT{Slot}, automation::SHORT{Channel}}, text(Name));
}

QStringList PowerSupply::ParametersNames(std::int16_t Slot, std::optional<std::int16_t> Channel) const
{
	// The names are an array, converted by texts rather than toQVariant, which has no case for
	// arrays.
	return texts(control_.get(id::ParametersNames, {automation::SHORT{Slot}, channel(Channel)}));
}

} // namespace voltaryx
