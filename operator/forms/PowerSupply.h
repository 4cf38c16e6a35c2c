#ifndef VOLTARYX_FORMS_POWERSUPPLY_H
#define VOLTARYX_FORMS_POWERSUPPLY_H

#include <automation/client.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace voltaryx::forms {

/* The outputs of GetCrateMap that a caller wants; the others are left out. */
struct CrateMapRequest {
	bool NrOfSlots = false;
	bool NrOfChArray = false;
	bool ModelArray = false;
	bool DescriptionArray = false;
	bool SerNumArray = false;
	bool FwRelArray = false;
};

/* The crate map: each list is indexed by slot from 0; lists not asked for stay empty. */
struct CrateMap {
	std::int16_t NrOfSlots = 0;
	std::vector<std::int16_t> NrOfChArray;
	QStringList ModelArray;
	QStringList DescriptionArray;
	QStringList SerNumArray;
	QStringList FwRelArray;
};

/*
 * The windows' typed view of the control HVPowerSupply: one call per member
 * they use, each a late-bound Invoke by dispatch id. A failure of the call
 * throws automation::Error (with the HRESULT) into the calling handler.
 *
 * Values come back as the type the caller names (float, double,
 * std::int16_t, std::int32_t, bool or QString), all through one conversion
 * (valueAs), the automation layer's VariantChangeType, as a late-bound
 * caller's implicit conversion: an integer taken from a floating kind is
 * rounded half to even, a value outside the target's range throws
 * automation::Error(DISP_E_OVERFLOW), a text that is no number
 * DISP_E_TYPEMISMATCH; an empty result reads as 0 or "".
 *
 * Optional parameters left out (std::nullopt) reach the control as missing
 * arguments.
 */
class PowerSupply
{
public:
	PowerSupply() = default;
	explicit PowerSupply(automation::DispatchClient control) : control_(std::move(control)) {}

	/* A new control through the class loader, by its class identifier. */
	static PowerSupply create();

	void Connect(const QString &UserName, const QString &Password, std::optional<std::int32_t> ConnType = {},
	             const std::optional<QString> &Address = {}) const;
	void Disconnect() const;

	/* The outputs asked for; nothing is written into the result unless every conversion succeeded. */
	CrateMap GetCrateMap(const CrateMapRequest &wanted) const;

	template <typename T>
	T SystemPropertyValue(const QString &PropertyName) const
	{
		return valueAs<T>(getSystemPropertyValue(PropertyName));
	}

	/* A property of a channel parameter, or of a board parameter without Channel. */
	template <typename T>
	T ParameterProperty(std::int16_t Slot, const QString &ParameterName, const QString &PropertyName,
	                    std::optional<std::int16_t> Channel = {}) const
	{
		return valueAs<T>(getParameterProperty(Slot, ParameterName, PropertyName, Channel));
	}

	/* The value of a channel parameter, or of a board parameter without Channel. */
	template <typename T>
	T ParameterValue(std::int16_t Slot, const QString &ParameterName, std::optional<std::int16_t> Channel = {}) const
	{
		return valueAs<T>(getParameterValue(Slot, ParameterName, Channel));
	}

	/* Writes a number (numeric parameters) ... */
	void setParameterValue(std::int16_t Slot, const QString &ParameterName, std::optional<std::int16_t> Channel,
	                       double Value) const;
	/* ... or a 16-bit integer (on/off parameters: 1 or 0). */
	void setParameterValue(std::int16_t Slot, const QString &ParameterName, std::optional<std::int16_t> Channel,
	                       std::int16_t Value) const;

	QString ChannelName(std::int16_t Slot, std::int16_t Channel) const;
	void setChannelName(std::int16_t Slot, std::int16_t Channel, const QString &Name) const;

	/* The parameter names of a channel, or of the board without Channel. */
	QStringList ParametersNames(std::int16_t Slot, std::optional<std::int16_t> Channel = {}) const;

	const automation::DispatchClient &client() const { return control_; }
	explicit operator bool() const { return static_cast<bool>(control_); }

	/* The one conversion of a result to the type a window wants, as described above. */
	template <typename T>
	static T valueAs(const automation::Variant &value);

private:
	automation::Variant getSystemPropertyValue(const QString &PropertyName) const;
	automation::Variant getParameterProperty(std::int16_t Slot, const QString &ParameterName,
	                                         const QString &PropertyName, std::optional<std::int16_t> Channel) const;
	automation::Variant getParameterValue(std::int16_t Slot, const QString &ParameterName,
	                                      std::optional<std::int16_t> Channel) const;

	automation::DispatchClient control_;
};

template <>
float PowerSupply::valueAs<float>(const automation::Variant &value);
template <>
double PowerSupply::valueAs<double>(const automation::Variant &value);
template <>
std::int16_t PowerSupply::valueAs<std::int16_t>(const automation::Variant &value);
template <>
std::int32_t PowerSupply::valueAs<std::int32_t>(const automation::Variant &value);
template <>
bool PowerSupply::valueAs<bool>(const automation::Variant &value);
template <>
QString PowerSupply::valueAs<QString>(const automation::Variant &value);

} // namespace voltaryx::forms

#endif
