#ifndef VOLTARYX_MAIN_POWERSUPPLY_H
#define VOLTARYX_MAIN_POWERSUPPLY_H

#include <automation/client.h>
#include <automation/guid.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace voltaryx {

/*
 * The windows' typed view of the control HVPowerSupply: one call per member
 * they use, each a late-bound Invoke by dispatch id. A failure of the call
 * throws automation::Error (with the HRESULT) into the calling handler.
 *
 * Results come back as Qt values: texts as QString, 16- and 32-bit integers
 * as int, single floats as float, doubles as double, Booleans as bool, an
 * empty result as an invalid QVariant. A result of another kind throws
 * automation::Error(DISP_E_TYPEMISMATCH).
 *
 * Optional parameters left out (std::nullopt, or a null pointer for an
 * output) reach the control as missing arguments.
 */
class PowerSupply
{
public:
	/* The control's class identifier, as registered by its module. */
	static constexpr automation::CLSID kClassId = automation::make_guid("{4D77E5D3-5896-11D4-BE09-0050DA3660D5}");

	PowerSupply() = default;
	explicit PowerSupply(automation::DispatchClient control) : control_(std::move(control)) {}

	/* A new control through the class loader, by class identifier. */
	static PowerSupply create();

	void Connect(const QString &UserName, const QString &Password, std::optional<std::int32_t> ConnType = {},
	             const std::optional<QString> &Address = {}) const;
	void Disconnect() const;

	/* Fills the lists asked for (non-null); each list is indexed by slot from 0. */
	void GetCrateMap(std::int16_t *NrOfSlots, std::vector<std::int16_t> *NrOfChArray = nullptr,
	                 QStringList *ModelArray = nullptr, QStringList *DescriptionArray = nullptr,
	                 QStringList *SerNumArray = nullptr, QStringList *FwRelArray = nullptr) const;

	QVariant SystemPropertyValue(const QString &PropertyName) const;

	/* A property of a channel parameter, or of a board parameter without Channel. */
	QVariant ParameterProperty(std::int16_t Slot, const QString &ParameterName, const QString &PropertyName,
	                           std::optional<std::int16_t> Channel = {}) const;

	QVariant ParameterValue(std::int16_t Slot, const QString &ParameterName,
	                        std::optional<std::int16_t> Channel = {}) const;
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

private:
	automation::DispatchClient control_;
};

/* The Qt value of an automation result, as described above. */
QVariant toQVariant(const automation::Variant &value);

} // namespace voltaryx

#endif
