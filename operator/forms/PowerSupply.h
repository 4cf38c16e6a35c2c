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
 * A failed call of the control, in words: what() names the member and its
 * arguments and says what the status means,
 *
 *   "ParameterValue of VMon, slot 2, channel 0: the control reported a failure (E_FAIL)"
 *
 * The control gives the status alone, so a time-out, a lost link and a
 * refusal by the crate read alike; what was asked tells them apart for a
 * reader of the log. hr() is the status of the call or of its conversion.
 */
class ControlFailure : public automation::Error
{
public:
	ControlFailure(automation::HRESULT hr, std::string text);
	const char *what() const noexcept override { return text_.c_str(); }

private:
	std::string text_;
};

/*
 * The windows' typed view of the control HVPowerSupply: one call per member
 * they use, each a late-bound Invoke by dispatch id. A failure of the call or
 * of the conversion of its result throws ControlFailure (an automation::Error
 * with the HRESULT) into the calling handler.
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

	/*
	 * A new control through the class loader, by its class identifier. A
	 * failure throws ControlFailure with the loader's or the registry's
	 * words for it (the class that is not registered, the registry file
	 * that cannot be read and its line).
	 */
	static PowerSupply create();

	void Connect(const QString &UserName, const QString &Password, std::optional<std::int32_t> ConnType = {},
	             const std::optional<QString> &Address = {}) const;
	void Disconnect() const;

	/* The outputs asked for; nothing is written into the result unless every conversion succeeded. */
	CrateMap GetCrateMap(const CrateMapRequest &wanted) const;

	template <typename T>
	T SystemPropertyValue(const QString &PropertyName) const
	{
		return described([&] { return valueAs<T>(getSystemPropertyValue(PropertyName)); },
		                 [&] { return asked(QStringLiteral("SystemPropertyValue"), &PropertyName); });
	}

	/* A property of a channel parameter, or of a board parameter without Channel. */
	template <typename T>
	T ParameterProperty(std::int16_t Slot, const QString &ParameterName, const QString &PropertyName,
	                    std::optional<std::int16_t> Channel = {}) const
	{
		return described(
		    [&] { return valueAs<T>(getParameterProperty(Slot, ParameterName, PropertyName, Channel)); },
		    [&] { return asked(QStringLiteral("ParameterProperty ") + PropertyName, &ParameterName, Slot, Channel); });
	}

	/* The value of a channel parameter, or of a board parameter without Channel. */
	template <typename T>
	T ParameterValue(std::int16_t Slot, const QString &ParameterName, std::optional<std::int16_t> Channel = {}) const
	{
		return described([&] { return valueAs<T>(getParameterValue(Slot, ParameterName, Channel)); },
		                 [&] { return asked(QStringLiteral("ParameterValue"), &ParameterName, Slot, Channel); });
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
	/*
	 * Runs a call of the control (with the conversion of its result); an
	 * automation::Error of it is thrown again as a ControlFailure whose text
	 * begins with what `words` gives, "<member>[ of <name>][, slot S][,
	 * channel C][, set to V]" (made only when the call fails).
	 */
	template <typename Call, typename Words>
	static decltype(auto) described(Call &&call, Words &&words)
	{
		try {
			return call();
		} catch (const automation::Error &failure) {
			fail(failure, words());
		}
	}
	[[noreturn]] static void fail(const automation::Error &failure, const QString &words);
	static QString asked(const QString &member, const QString *name = nullptr, std::optional<std::int16_t> Slot = {},
	                     std::optional<std::int16_t> Channel = {}, const QString *value = nullptr);

	CrateMap crateMap(const CrateMapRequest &wanted) const;
	template <typename Value>
	void putParameterValue(std::int16_t Slot, const QString &ParameterName, std::optional<std::int16_t> Channel,
	                       Value value) const;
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
