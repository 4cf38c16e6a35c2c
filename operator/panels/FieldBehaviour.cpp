#include "panels/FieldBehaviour.h"

#include "panels/FieldRules.h"
#include "plots/ControlReads.h"
#include "plots/Lib.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"
#include "widgets/OleColor.h"
#include "widgets/SlideGauge.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace voltaryx::panels {
namespace {

using widgets::LampSwitch;
using widgets::NumericField;
using Member = PlannedCall::Member;

QString text(const char *utf8)
{
	return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Set on a name box once a refresh has filled it.
constexpr char kShowsChannelName[] = "voltaryx_shows_channel_name";

using plots::valueRead;

// A number with its "Exp" property: the exponent first, then the value.
std::vector<FieldRead> exponentAndValue(const QString &parameter, std::int16_t channel)
{
	const auto reads = plots::exponentAndValue(parameter, channel);
	return {reads.begin(), reads.end()};
}

void setColours(QWidget *widget, widgets::OleColor back, widgets::OleColor fore)
{
	QPalette colours = widget->palette();
	const QColor window = widgets::toQColor(back, colours);
	const QColor text = widgets::toQColor(fore, colours);
	if (colours.color(QPalette::Window) == window && colours.color(QPalette::WindowText) == text)
		return; // no repaint for the same colours
	colours.setColor(QPalette::Window, window);
	colours.setColor(QPalette::WindowText, text);
	widget->setPalette(colours);
}

// Writes the column's parameter for the channel of the element that raises
// `changed`: what(parameter, channel, value) says what failed, written(value)
// is the value written.
template <typename Control, typename Value, typename What, typename Written>
void writeOnChange(QWidget *control, void (Control::*changed)(int, Value), const ElementArray &column,
                   FieldEdits &edits, What what, Written written)
{
	QObject::connect(static_cast<Control *>(control), changed, &edits.window(),
	                 [&column, &edits, what, written](int Index, Value value) {
		                 const auto ch = static_cast<std::int16_t>(column.channelOf(Index));
		                 edits.write(what(column.parameter(), ch, value),
		                             [&](const forms::PowerSupply &h, std::int16_t slot) {
			                             h.setParameterValue(slot, column.parameter(), ch, written(value));
		                             });
	                 });
}

// The text box of a channel name; the name is written when the focus leaves it.
class NameField final : public FieldBehaviour
{
public:
	bool guarded() const override { return true; }
	std::vector<FieldRead> reads(const QString &, std::int16_t channel) const override
	{
		return {{{Member::ChannelName, {}, {}, channel}, ReadAs::Text}};
	}
	QWidget *make(const ColumnSpec &, int, QWidget *parent) const override
	{
		auto *box = new QLineEdit(QStringLiteral("Text1"), parent);
		box->setCursorPosition(0);
		return box;
	}
	void show(QWidget *control, const ElementArray &, const std::vector<Reading> &readings) const override
	{
		auto *box = static_cast<QLineEdit *>(control);
		const QString &name = std::get<QString>(readings.at(0));
		if (name != box->text() || box->isModified())
			box->setText(name);
		box->setProperty(kShowsChannelName, true);
	}
	void connectEdits(QWidget *control, int element, const ElementArray &column, FieldEdits &edits) const override
	{
		auto *box = static_cast<QLineEdit *>(control);
		edits.window().setValidateHandler(box, [box, element, &column, &edits] {
			// A box that still holds its design text, untouched, names no
			// channel: passing through it before the first refresh must not
			// rename the channel "Text1".
			if (!box->property(kShowsChannelName).toBool() && !box->isModified())
				return;
			const auto ch = static_cast<std::int16_t>(column.channelOf(element));
			const QString name = box->text();
			edits.write(QStringLiteral("Writing the name \"%1\" of channel %2 failed.").arg(name).arg(ch),
			            [&](const forms::PowerSupply &h, std::int16_t slot) { h.setChannelName(slot, ch, name); });
		});
	}
};

// An on/off switch: on for a value that is not 0, written as 1 or 0.
class SwitchField final : public FieldBehaviour
{
public:
	bool guarded() const override { return false; }
	std::vector<FieldRead> reads(const QString &parameter, std::int16_t channel) const override
	{
		return {valueRead(parameter, channel, ReadAs::Long)};
	}
	QWidget *make(const ColumnSpec &run, int element, QWidget *parent) const override
	{
		auto *button = new LampSwitch(LampSwitch::Kind::Switch, parent);
		button->setTexts(text(run.onText), text(run.offText));
		button->setIndex(element);
		return button;
	}
	void show(QWidget *control, const ElementArray &, const std::vector<Reading> &readings) const override
	{
		static_cast<LampSwitch *>(control)->setValue(std::get<std::int32_t>(readings.at(0)) != 0);
	}
	void connectEdits(QWidget *control, int, const ElementArray &column, FieldEdits &edits) const override
	{
		writeOnChange(
		    control, &LampSwitch::ValueChange, column, edits,
		    [](const QString &parameter, std::int16_t ch, bool on) {
			    return QStringLiteral("Switching %1 of channel %2 %3 failed.")
			        .arg(parameter)
			        .arg(ch)
			        .arg(on ? QStringLiteral("on") : QStringLiteral("off"));
		    },
		    [](bool on) { return static_cast<std::int16_t>(on ? 1 : 0); });
	}
};

// A number field; the editable ones are guarded and write the value the operator enters.
class NumberField : public FieldBehaviour
{
public:
	explicit NumberField(NumericField::Mode mode) : mode_(mode) {}

	bool guarded() const override { return mode_ == NumericField::Mode::Editable; }

	QWidget *make(const ColumnSpec &run, int element, QWidget *parent) const override
	{
		auto *field = new NumericField(mode_, parent);
		field->setFormat(text(run.format));
		field->setIndex(element);
		return field;
	}
	void connectEdits(QWidget *control, int, const ElementArray &column, FieldEdits &edits) const override
	{
		if (mode_ != NumericField::Mode::Editable)
			return;
		writeOnChange(
		    control, &NumericField::ValueChange, column, edits,
		    [](const QString &parameter, std::int16_t ch, double value) {
			    return QStringLiteral("Writing %1 = %2 to channel %3 failed.").arg(parameter).arg(value).arg(ch);
		    },
		    [](double value) { return value; });
	}

protected:
	~NumberField() = default;

private:
	NumericField::Mode mode_;
};

// An editable number shown behind the prefix of its "Exp" property and its unit.
class PrefixedSetField final : public NumberField
{
public:
	PrefixedSetField() : NumberField(NumericField::Mode::Editable) {}
	std::vector<FieldRead> reads(const QString &parameter, std::int16_t channel) const override
	{
		return exponentAndValue(parameter, channel);
	}
	void show(QWidget *control, const ElementArray &column, const std::vector<Reading> &readings) const override
	{
		auto *number = static_cast<NumericField *>(control);
		number->setFormat(prefixedFormat(std::get<std::int16_t>(readings.at(0)), column.unit()));
		number->setValue(std::get<float>(readings.at(1)));
	}
};

// An editable number shown as read, in the format of its table.
class PlainNumberField final : public NumberField
{
public:
	PlainNumberField() : NumberField(NumericField::Mode::Editable) {}
	std::vector<FieldRead> reads(const QString &parameter, std::int16_t channel) const override
	{
		return {valueRead(parameter, channel, ReadAs::Single)};
	}
	void show(QWidget *control, const ElementArray &, const std::vector<Reading> &readings) const override
	{
		static_cast<NumericField *>(control)->setValue(std::get<float>(readings.at(0)));
	}
};

// A read-only number: the value times 10 to its "Exp" property, in single precision.
class MonitoredField final : public NumberField
{
public:
	MonitoredField() : NumberField(NumericField::Mode::Indicator) {}
	std::vector<FieldRead> reads(const QString &parameter, std::int16_t channel) const override
	{
		return exponentAndValue(parameter, channel);
	}
	void show(QWidget *control, const ElementArray &, const std::vector<Reading> &readings) const override
	{
		static_cast<NumericField *>(control)->setValue(plots::inBaseUnits(readings.at(0), readings.at(1)));
	}
};

// A label with the text and the colours of the channel's "Status" word.
class StatusField final : public FieldBehaviour
{
public:
	bool guarded() const override { return false; }
	std::vector<FieldRead> reads(const QString &, std::int16_t channel) const override
	{
		return {valueRead(QStringLiteral("Status"), channel, ReadAs::Long)};
	}
	QWidget *make(const ColumnSpec &, int, QWidget *parent) const override
	{
		auto *label = new QLabel(parent);
		label->setAlignment(Qt::AlignCenter);
		label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
		label->setAutoFillBackground(true);
		return label;
	}
	void show(QWidget *control, const ElementArray &, const std::vector<Reading> &readings) const override
	{
		const std::int32_t status = std::get<std::int32_t>(readings.at(0));
		auto *label = static_cast<QLabel *>(control);
		label->setText(plots::Lib::ChStatusText(status));
		setColours(label, plots::Lib::StatusBackColor(status), plots::Lib::StatusForeColor(status));
	}
};

// ---- board fields ----

// A read-only number field: the value as read, in the format of its table.
class BoardValue final : public BoardFieldBehaviour
{
public:
	FieldRead read(const QString &parameter) const override { return valueRead(parameter, {}, ReadAs::Single); }
	QWidget *make(const BoardFieldSpec &field, QWidget *parent) const override
	{
		auto *number = new NumericField(NumericField::Mode::Indicator, parent);
		number->setFormat(text(field.format));
		return number;
	}
	void show(QWidget *control, const Reading &reading) const override
	{
		static_cast<NumericField *>(control)->setValue(std::get<float>(reading));
	}
};

// A label in fixed colours: the text of the "BdStatus" word.
class BoardStatusText final : public BoardFieldBehaviour
{
public:
	FieldRead read(const QString &parameter) const override { return valueRead(parameter, {}, ReadAs::Long); }
	QWidget *make(const BoardFieldSpec &, QWidget *parent) const override
	{
		auto *label = new QLabel(parent);
		label->setAlignment(Qt::AlignCenter);
		label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
		return label;
	}
	void show(QWidget *control, const Reading &reading) const override
	{
		static_cast<QLabel *>(control)->setText(plots::Lib::BdStatusText(std::get<std::int32_t>(reading)));
	}
};

// A slide gauge: the value as read; its axis runs from the parameter's
// "Minval" to its "Maxval", read at every activation.
class BoardSlide final : public BoardFieldBehaviour
{
public:
	FieldRead read(const QString &parameter) const override { return valueRead(parameter, {}, ReadAs::Single); }
	QWidget *make(const BoardFieldSpec &field, QWidget *parent) const override
	{
		const auto orientation = field.height > field.width ? Qt::Vertical : Qt::Horizontal;
		auto *slide = new widgets::SlideGauge(orientation, parent);
		slide->setCaption(text(field.caption));
		return slide;
	}
	void show(QWidget *control, const Reading &reading) const override
	{
		static_cast<widgets::SlideGauge *>(control)->setValue(std::get<float>(reading));
	}
	void activate(const forms::PowerSupply &h, std::int16_t slot, const QString &parameter,
	              QWidget *control) const override
	{
		try {
			const auto minimum = h.ParameterProperty<float>(slot, parameter, QStringLiteral("Minval"));
			const auto maximum = h.ParameterProperty<float>(slot, parameter, QStringLiteral("Maxval"));
			auto *slide = static_cast<widgets::SlideGauge *>(control);
			slide->setMinimum(minimum);
			slide->setMaximum(maximum);
		} catch (const std::exception &) {
			// The axis keeps its range.
		}
	}
};

} // namespace

void FieldBehaviour::connectEdits(QWidget *, int, const ElementArray &, FieldEdits &) const {}

void BoardFieldBehaviour::activate(const forms::PowerSupply &, std::int16_t, const QString &, QWidget *) const {}

bool isGuarded(FieldClass field)
{
	return behaviourOf(field).guarded();
}

const FieldBehaviour &behaviourOf(FieldClass field)
{
	static const NameField name;
	static const SwitchField on_off;
	static const PrefixedSetField prefixed_set;
	static const PlainNumberField plain_number;
	static const MonitoredField monitored;
	static const StatusField status;
	switch (field) {
	case FieldClass::Name: return name;
	case FieldClass::Switch: return on_off;
	case FieldClass::PrefixedSet: return prefixed_set;
	case FieldClass::PlainNumber: return plain_number;
	case FieldClass::Monitored: return monitored;
	case FieldClass::Status: break;
	}
	return status;
}

const BoardFieldBehaviour &behaviourOf(BoardFieldKind kind)
{
	static const BoardValue value;
	static const BoardStatusText status_text;
	static const BoardSlide slide;
	switch (kind) {
	case BoardFieldKind::Value: return value;
	case BoardFieldKind::StatusText: return status_text;
	case BoardFieldKind::Slide: break;
	}
	return slide;
}

} // namespace voltaryx::panels
