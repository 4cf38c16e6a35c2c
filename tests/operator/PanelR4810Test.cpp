// The R4810 panel, driven as the operator drives it, against an emulated
// crate on 127.0.20.0/24 reached through the real control. Set
// VOLTARYX_SCREENSHOTS to a folder to get pictures of both pages.
#include "PanelFixture.h"

#include "forms/Form.h"
#include "panels/RefreshPlan.h"
#include "panels/frmR4810.h"
#include "plots/Lib.h"
#include "widgets/NumberFormat.h"
#include "widgets/OleColor.h"
#include "widgets/SlideGauge.h"

#include <QStyle>
#include <QStyleOptionFrame>

#include <cmath>
#include <map>

using namespace voltaryx;
using namespace panel_fixture;
using panels::ControlArray;
using panels::frmR4810;
using widgets::NumericField;

namespace {

constexpr char kRange[] = "127.0.20.0/24";
constexpr int kSlot = 0; // the built-in crate's R4810

using NumberColumn = const ControlArray<NumericField> frmR4810::*;

// Maps a column name, as the data rows spell it, to its member of frmR4810, so a table row can
// name the column it tests. Only NumericField columns are in the map; at() throws
// std::out_of_range for any other name, such as "ledPw".
NumberColumn numberColumn(const QString &name)
{
	// Built once, on the first call.
	static const std::map<QString, NumberColumn> columns = {
	    {"V0Set", &frmR4810::V0Set}, {"VMon", &frmR4810::VMon},       {"I0Set", &frmR4810::I0Set},
	    {"IMon", &frmR4810::IMon},   {"RmpUp", &frmR4810::RmpUp},     {"RmpDwn", &frmR4810::RmpDwn},
	    {"V1Set", &frmR4810::V1Set}, {"I1Set", &frmR4810::I1Set},     {"SVMax", &frmR4810::SVMax},
	    {"Trip", &frmR4810::Trip},   {"TripInt", &frmR4810::TripInt}, {"TripExt", &frmR4810::TripExt},
	};
	return columns.at(name);
}

// Element `row` of the column named `name` (a number column or txtChName).
QWidget *element(const frmR4810 &panel, const QString &name, int row)
{
	// The name boxes are not a NumericField column, so they are picked out before the map lookup.
	if (name == QLatin1String("txtChName"))
		return panel.txtChName[static_cast<std::size_t>(row)];
	return (panel.*numberColumn(name))[static_cast<std::size_t>(row)];
}

QString shownText(QWidget *control)
{
	// Serves name boxes and numeric fields alike, both read as QLineEdit.
	return qobject_cast<QLineEdit *>(control)->text();
}

// The wire requests that a refresh plan makes: the exponents come from the
// control's cache; the crate map costs the exchanges `crate_map`.
QStringList wireRequests(const panels::RefreshPlan &plan, const QStringList &crate_map)
{
	using Member = panels::PlannedCall::Member;
	QStringList lines;
	// Walks the plan in its order. A crate-map call stands for the whole recorded exchange, and a
	// property call costs no request. A value read is a channel read when the call has a channel
	// and a board read otherwise. Each is spelled as describeRequest spells the crate's log, so
	// the two lists compare line by line.
	for (const panels::PlannedCall &call : plan.calls) {
		switch (call.member) {
		case Member::GetCrateMap: lines << crate_map; break;
		case Member::ChannelName: lines << QStringLiteral("GETCHNAME %1").arg(*call.channel); break;
		case Member::ParameterProperty: break;
		case Member::ParameterValue:
			lines << (call.channel ? QStringLiteral("GETCHPARAM %1 %2").arg(call.parameter).arg(*call.channel)
			                       : QStringLiteral("GETBDPARAM %1").arg(call.parameter));
			break;
		}
	}
	return lines;
}

// Room for text inside a line edit, as QLineEdit lays it out.
int textRoom(const QLineEdit *field)
{
	// Builds the same frame option that QLineEdit uses, with a frame width only when the field has
	// a frame, so the style returns the contents rectangle the field itself lays its text in.
	QStyleOptionFrame option;
	option.initFrom(field);
	option.rect = field->rect();
	option.lineWidth =
	    field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
	option.midLineWidth = 0;
	const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
	constexpr int kLineEditMargin = 2; // QLineEdit's own, on either side
	// The result compares directly with a text's horizontalAdvance.
	return contents.marginsRemoved(field->textMargins()).width() - 2 * kLineEditMargin;
}

} // namespace

// Qt Test calls init before and cleanup after every test slot, so each test starts with a new
// emulated crate, a connected control and a freshly opened panel.
class PanelR4810Test : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	void firstRefreshFillsEveryField();
	void tickOrderOnTheWire();
	void guardedFieldKeepsTyping_data();
	void guardedFieldKeepsTyping();
	void activeControlKeptWhileAnotherWindowIsActive();
	void formats_data();
	void formats();
	void channelCount_data();
	void channelCount();
	void boardRemoved_data();
	void boardRemoved();
	void anotherFamilyMemberKeepsThePanel();
	void activationSetsTheTemperatureAxis();
	void slotOfTheTagWithoutActivation_data();
	void slotOfTheTagWithoutActivation();
	void writes_data();
	void writes();
	void namesWrittenOnFocusMoves();
	void refusedWrite_data();
	void refusedWrite();
	void pageSwitch();
	void overCurrentOnEitherPage_data();
	void overCurrentOnEitherPage();
	void readingsFitTheirFields();
	void screenshots();

private:
	// Calls the refresh timer's slot directly. With the timer stopped in init, each refresh runs
	// exactly where a test calls this.
	void tick() { panel_->ChMon_Timer(); }
	// The requests of one full tick of a board of `channels`, from the panel's plan.
	QStringList expectedTick(int channels);
	// Edits channel parameter `name` of channel `ch` of the panel's board.
	void setChannelParam(int ch, const char *name, double value, std::optional<std::int16_t> exponent = {},
	                     std::optional<std::uint16_t> steps_per_unit = {});
	// Cuts the board's channel list down to `channels`, or grows it with copies of its last
	// channel.
	void setChannelCount(int channels);
	// Aborts the run through qFatal when the channel has no such parameter, so callers always get
	// a real reference.
	cratesim::Param &param(cratesim::Crate &crate, int ch, const char *name);

	// The panel is held by a QPointer because it may delete itself; the pointer then reads null.
	std::unique_ptr<PanelCrate> crate_;
	QPointer<frmR4810> panel_;
};

void PanelR4810Test::init()
{
	crate_ = std::make_unique<PanelCrate>(kRange);
	panel_ = openPanel<frmR4810>(crate_->h, kSlot, QStringLiteral("R4810"));
	QVERIFY(panel_);
	// Opening the panel starts its refresh timer at 1000 ms; the test stops it right after.
	QVERIFY(panel_->ChMon.isActive());
	QCOMPARE(panel_->ChMon.interval(), 1000);
	// The tests run the refresh themselves, one tick at a time, and move
	// the focus from a control that writes nothing.
	panel_->ChMon.stop();
	panel_->TabStrip1->setFocus();
	// The requests made while opening the panel are dropped, so each test's request log starts
	// empty.
	crate_->crate().clear_requests();
}

void PanelR4810Test::cleanup()
{
	// Deletes every loaded form, including windows a test opened beside the panel, then runs their
	// pending deferred deletes. Only after that does the PanelCrate go, restoring the message hook
	// and disconnecting, because the panels were built on its control.
	for (forms::Form *form : forms::Form::loadedForms())
		delete form;
	deleteClosedWindows();
	crate_.reset();
}

cratesim::Param &PanelR4810Test::param(cratesim::Crate &crate, int ch, const char *name)
{
	// The board in kSlot must exist; ch indexes its channel list directly.
	cratesim::Param *found = crate.slots[kSlot]->channels[static_cast<std::size_t>(ch)].params.find(name);
	if (found == nullptr)
		qFatal("channel %d has no %s", ch, name);
	return *found;
}

void PanelR4810Test::setChannelParam(int ch, const char *name, double value, std::optional<std::int16_t> exponent,
                                     std::optional<std::uint16_t> steps_per_unit)
{
	// The emulator applies the change to the crate it answers from.
	crate_->crate().edit([&](cratesim::Crate &crate) {
		cratesim::Param &p = param(crate, ch, name);
		if (exponent)
			p.desc.exponent = *exponent;
		// The maximum is rescaled with the old scale before the scale is replaced, so the limit
		// stays the same in units. For example, a raw maximum of 30000 at 10 steps per unit
		// becomes 30000 / 10 * 10000 = 30000000 at 10000.
		if (steps_per_unit) {
			p.desc.maximum = static_cast<std::int32_t>(p.desc.maximum / p.desc.scale * *steps_per_unit);
			p.desc.scale = *steps_per_unit;
		}
		// Set last, so the raw value is stored in the new scale and exponent.
		p.set_scaled(value);
	});
}

void PanelR4810Test::setChannelCount(int channels)
{
	crate_->crate().edit([&](cratesim::Crate &crate) {
		auto &list = crate.slots[kSlot]->channels;
		// Zero channels empties the list, and the growing loop then does not run.
		while (static_cast<int>(list.size()) > channels)
			list.pop_back();
		while (static_cast<int>(list.size()) < channels) {
			// A new channel copies the last one and is named by its index, so growing from 12 to
			// 13 adds "CH12".
			cratesim::Channel extra = list.back();
			extra.name = QStringLiteral("CH%1").arg(list.size(), 2, 10, QLatin1Char('0')).toStdString();
			list.push_back(extra);
		}
	});
}

// ---- the refresh ----

void PanelR4810Test::firstRefreshFillsEveryField()
{
	// The caption that openPanel gives the panel.
	QCOMPARE(panel_->windowTitle(), QStringLiteral("R4810 - Channels monitor - Slot 0"));
	tick();
	QVERIFY(crate_->messages.empty());
	// The built-in crate's channels are named CH00 to CH11 and set to 100 V times their number
	// plus one: 100 V on channel 0 up to 1200 V on channel 11.
	for (std::size_t ch = 0; ch < 12; ++ch) {
		QCOMPARE(panel_->txtChName[ch]->text(), QStringLiteral("CH%1").arg(ch, 2, 10, QLatin1Char('0')));
		QCOMPARE(panel_->V0Set[ch]->value(), 100.0 * static_cast<double>(ch + 1));
	}
	// Exponent 0: the bare unit; -6: micro.
	QCOMPARE(panel_->V0Set[0]->format(), QStringLiteral(" \"V\""));
	QCOMPARE(panel_->V0Set[0]->text(), QStringLiteral("100 V"));
	QCOMPARE(panel_->I0Set[0]->format(), QStringLiteral(" \"uA\""));
	QCOMPARE(panel_->I0Set[0]->text(), QStringLiteral("1500 uA"));
	QCOMPARE(panel_->SVMax[0]->text(), QStringLiteral("3000 V"));
	QCOMPARE(panel_->Trip[0]->text(), QStringLiteral("1000 s"));
	QCOMPARE(panel_->RmpUp[0]->text(), QStringLiteral("50 V/s"));
	QCOMPARE(panel_->VMon[0]->text(), QStringLiteral("0 V"));
	QVERIFY(!panel_->ledPw[0]->value());
	QVERIFY(!panel_->POn[0]->value());
	QVERIFY(panel_->PDwn[0]->value());
	// Status 0 shows whatever text the plot library gives for that status.
	QCOMPARE(panel_->lblStatus[0]->text(), plots::Lib::ChStatusText(0));
	// HVMax is shown with a prefix, so 3000 V reads "3 kV".
	QCOMPARE(panel_->HVMax->text(), QStringLiteral("3 kV"));
	QCOMPARE(panel_->Temp->value(), 31.5);
	QVERIFY(panel_->isVisible());
}

// Makes the control do one crate-map call to learn its exchanges, then turns the panel's refresh
// plan for `channels` into the request lines a tick should log. The log is cleared before and
// after, so a following tick starts from an empty log.
QStringList PanelR4810Test::expectedTick(int channels)
{
	// The crate map's own exchanges, as one crate-map call makes them.
	crate_->crate().clear_requests();
	crate_->h.GetCrateMap({.NrOfChArray = true, .ModelArray = true});
	const QStringList crate_map = crate_->requests();
	crate_->crate().clear_requests();
	return wireRequests(panels::planRefresh(frmR4810::table(), channels), crate_map);
}

void PanelR4810Test::tickOrderOnTheWire()
{
	const QStringList expected = expectedTick(12);
	// Each channel's name is read once, and each of the 12 channels has 16 parameters read.
	QCOMPARE(expected.count(QStringLiteral("GETCHNAME 0")), 1);
	QCOMPARE(expected.filter(QStringLiteral("GETCHPARAM")).size(), 12 * 16);
	tick();
	// Compares whole lists, so the order of the requests must match the plan, not only the set of
	// requests.
	QCOMPARE(crate_->requests(), expected);
}

// Each row names a guarded field in row 3, the page it lies on, the crate parameter behind it, the
// read its guard saves and a value the crate gets once the focus leaves. The name row has no
// parameter.
void PanelR4810Test::guardedFieldKeepsTyping_data()
{
	QTest::addColumn<QString>("column");
	QTest::addColumn<int>("page");
	QTest::addColumn<QString>("parameter");
	QTest::addColumn<QString>("request"); // the read that the guard saves
	QTest::addColumn<double>("crate_value");
	QTest::newRow("prefixed set value") << "V0Set" << 1 << "V0Set"
	                                    << "GETCHPARAM V0Set 3" << 555.0;
	QTest::newRow("plain number") << "RmpUp" << 1 << "RUp"
	                              << "GETCHPARAM RUp 3" << 55.0;
	QTest::newRow("prefixed, page 2") << "V1Set" << 2 << "V1Set"
	                                  << "GETCHPARAM V1Set 3" << 444.0;
	QTest::newRow("name") << "txtChName" << 1 << ""
	                      << "GETCHNAME 3" << 0.0;
}

void PanelR4810Test::guardedFieldKeepsTyping()
{
	QFETCH(QString, column);
	QFETCH(int, page);
	QFETCH(QString, parameter);
	QFETCH(QString, request);
	QFETCH(double, crate_value);
	// Row 3 of whichever column the row names.
	constexpr int kRow = 3;
	if (page == 2)
		panel_->TabStrip1->setCurrentIndex(1);
	auto *field = qobject_cast<QLineEdit *>(element(*panel_, column, kRow));
	// Selecting everything first makes the typed text replace the field's contents.
	const auto type = [field](const char *text) {
		field->setFocus();
		field->selectAll();
		QTest::keyClicks(field, QString::fromLatin1(text));
	};

	// The first refresh overwrites even the field with the focus.
	type("177");
	QVERIFY(panel_->activeControl() == field);
	tick();
	// The first refresh overwrites the field even while it has the focus.
	QVERIFY(!shownText(field).contains(QStringLiteral("177")));

	// Later refreshes leave it alone and do not read it.
	type("178");
	QStringList expected = expectedTick(12);
	// removeOne fails the test when the plan has no such read, which would otherwise make the
	// check below prove nothing.
	QVERIFY(expected.removeOne(request));
	tick();
	QCOMPARE(shownText(field), QStringLiteral("178"));
	QCOMPARE(crate_->requests(), expected);

	// Once the focus has left it, the next refresh shows the crate's value.
	panel_->txtChName[0]->setFocus();
	// The crate is changed only after the focus move. Leaving a name box writes its text to the
	// crate (see namesWrittenOnFocusMoves), and that write would otherwise put "178" over
	// "Renamed".
	if (column == QLatin1String("txtChName"))
		crate_->crate().edit([](cratesim::Crate &crate) { crate.slots[kSlot]->channels[kRow].name = "Renamed"; });
	else
		setChannelParam(kRow, parameter.toLatin1().constData(), crate_value);
	tick();
	if (column == QLatin1String("txtChName"))
		QCOMPARE(shownText(field), QStringLiteral("Renamed"));
	else
		QCOMPARE(qobject_cast<NumericField *>(field)->value(), crate_value);
}

void PanelR4810Test::activeControlKeptWhileAnotherWindowIsActive()
{
	NumericField *field = panel_->V0Set[2];
	field->setFocus();
	// A tick first spends the first refresh, which overwrites even a focused field.
	tick();
	field->selectAll();
	QTest::keyClicks(field, QStringLiteral("42"));

	// Another window takes the activation; the panel must still count the field as its active
	// control and keep guarding it.
	QPointer<forms::Form> other = new forms::Form;
	other->Show();
	QVERIFY(QTest::qWaitForWindowActive(other));
	QVERIFY(panel_->activeControl() == field);
	const QString shown = field->text();
	// The crate changes the value, so an unguarded field would now show 999.
	setChannelParam(2, "V0Set", 999);
	crate_->crate().clear_requests();
	tick();
	QCOMPARE(field->text(), shown);
	QVERIFY(!crate_->requests().contains(QStringLiteral("GETCHPARAM V0Set 2")));
	// The unguarded fields go on.
	QVERIFY(crate_->requests().contains(QStringLiteral("GETCHPARAM VMon 2")));
	delete other.data();
}

// Each row sets a parameter's exponent and raw steps per unit in row 5, then gives the value the
// field should hold, its format and its text. VMon at exponent -3 with 1234 is 1.234 V. IMon at -6
// with 1500 is 0.0015 A, shown with an automatic prefix as "1.5 mA".
void PanelR4810Test::formats_data()
{
	QTest::addColumn<QString>("column");
	QTest::addColumn<QString>("parameter");
	QTest::addColumn<int>("exponent");
	QTest::addColumn<int>("steps"); // raw steps per unit the crate keeps
	QTest::addColumn<double>("crate_value");
	QTest::addColumn<double>("shown_value");
	QTest::addColumn<QString>("format");
	QTest::addColumn<QString>("text");
	QTest::newRow("V0Set exponent 3: kV") << "V0Set"
	                                      << "V0Set" << 3 << 10000 << 1.4997 << 1.4997 << " \"kV\""
	                                      << "1.4997 kV";
	QTest::newRow("V0Set exponent 1: plain V") << "V0Set"
	                                           << "V0Set" << 1 << 10 << 250.0 << 250.0 << " \"V\""
	                                           << "250 V";
	QTest::newRow("I1Set exponent -6: uA") << "I1Set"
	                                       << "I1Set" << -6 << 100 << 12.5 << 12.5 << " \"uA\""
	                                       << "12.5 uA";
	QTest::newRow("VMon exponent -3, 1234: 1.234 V") << "VMon"
	                                                 << "VMon" << -3 << 10 << 1234.0 << 1.234 << " k\"V\""
	                                                 << "1.234 V";
	QTest::newRow("IMon exponent -6, 1500: 1.5 mA") << "IMon"
	                                                << "IMon" << -6 << 100 << 1500.0 << 0.0015 << " k\"A\""
	                                                << "1.5 mA";
	// RmpDwn is fed through the crate's "RDWn" and keeps ". \"V/s\"" whatever the exponent.
	QTest::newRow("plain number keeps its design format") << "RmpDwn"
	                                                      << "RDWn" << 3 << 1 << 20.0 << 20.0 << ". \"V/s\""
	                                                      << "20 V/s";
}

void PanelR4810Test::formats()
{
	QFETCH(QString, column);
	QFETCH(QString, parameter);
	QFETCH(int, exponent);
	QFETCH(int, steps);
	QFETCH(double, crate_value);
	QFETCH(double, shown_value);
	QFETCH(QString, format);
	QFETCH(QString, text);
	constexpr int kRow = 5;
	// Exponent and steps come from the table as int and are narrowed to the crate's types.
	setChannelParam(kRow, parameter.toLatin1().constData(), crate_value, static_cast<std::int16_t>(exponent),
	                static_cast<std::uint16_t>(steps));
	tick();
	// Applies the column's member pointer to the panel.
	NumericField *field = (panel_.data()->*numberColumn(column))[kRow];
	// A monitoring field holds the value times ten to the exponent, multiplied in single
	// precision, so 1234 at exponent -3 is 1.2340000867843628, not 1.234. A set field holds the
	// shown value rounded to float.
	if (field->mode() == NumericField::Mode::Indicator) // a single-precision product
		QCOMPARE(field->value(),
		         static_cast<double>(static_cast<float>(crate_value) * static_cast<float>(std::pow(10.0, exponent))));
	else
		QCOMPARE(field->value(), static_cast<double>(static_cast<float>(shown_value)));
	QCOMPARE(field->format(), format);
	QCOMPARE(field->text(), text);
}

// With 5 channels, rows 5 to 11 stay as designed; with 13, all 12 rows are filled and then the
// panel closes.
void PanelR4810Test::channelCount_data()
{
	QTest::addColumn<int>("channels");
	QTest::addColumn<bool>("stays_open");
	QTest::newRow("12: every row") << 12 << true;
	QTest::newRow("5: rows 5 to 11 as designed") << 5 << true;
	QTest::newRow("none: only the board") << 0 << true;
	QTest::newRow("13: closed after 12 rows") << 13 << false;
}

void PanelR4810Test::channelCount()
{
	QFETCH(int, channels);
	QFETCH(bool, stays_open);
	setChannelCount(channels);
	QString last_name;
	// Runs while the box waits: it checks that the panel is still shown then and notes row 11's
	// name, which shows the rows were filled before the message came.
	crate_->on_message = [&](const forms::Message &) {
		QVERIFY(panel_->isVisible());
		last_name = panel_->txtChName[11]->text();
	};
	tick();
	// Rows past the channel count stay untouched, so 5 channels fill rows 0 to 4.
	const int filled = std::min(channels, 12);
	if (stays_open) {
		QVERIFY(crate_->messages.empty());
		QVERIFY(panel_->isVisible());
	} else {
		QCOMPARE(crate_->messages.size(), std::size_t{1});
		QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed."));
		QCOMPARE(last_name, QStringLiteral("CH11"));
		QVERIFY(!panel_->isVisible());
		return;
	}
	// The board-level limit is read in every case that keeps the panel open, even with no
	// channels.
	QCOMPARE(panel_->HVMax->value(), 3000.0);
	for (int ch = 0; ch < 12; ++ch) {
		const auto row = static_cast<std::size_t>(ch);
		if (ch < filled) {
			QCOMPARE(panel_->txtChName[row]->text(), QStringLiteral("CH%1").arg(ch, 2, 10, QLatin1Char('0')));
			continue;
		}
		// An unfilled row keeps its designed contents, including V0Set's " k\"V\"" format where
		// filled rows get " \"V\"".
		QCOMPARE(panel_->txtChName[row]->text(), QStringLiteral("Text1"));
		QCOMPARE(panel_->lblStatus[row]->text(), QString());
		QCOMPARE(panel_->V0Set[row]->value(), 0.0);
		QCOMPARE(panel_->V0Set[row]->format(), QStringLiteral(" k\"V\""));
		QCOMPARE(panel_->V1Set[row]->format(), QStringLiteral(" \"V\""));
		QCOMPARE(panel_->PDwn[row]->value(), false);
	}
}

// Five ways for the board to go: an empty slot, a dropped connection, a stopped crate, a refused
// channel read, and a tag naming slot 16, beyond the crate map.
void PanelR4810Test::boardRemoved_data()
{
	QTest::addColumn<QString>("cause");
	QTest::newRow("empty slot") << "empty slot";
	QTest::newRow("disconnect") << "disconnect";
	QTest::newRow("link lost") << "link lost";
	QTest::newRow("a read refused") << "refused";
	QTest::newRow("slot beyond the crate map") << "beyond";
}

void PanelR4810Test::boardRemoved()
{
	QFETCH(QString, cause);
	// A successful first refresh comes first, so the one that follows is the one that finds the
	// board gone.
	tick();
	if (cause == QLatin1String("empty slot"))
		crate_->crate().remove_board(kSlot);
	else if (cause == QLatin1String("disconnect"))
		crate_->h.Disconnect();
	else if (cause == QLatin1String("link lost"))
		crate_->crate().stop();
	else if (cause == QLatin1String("refused"))
		crate_->crate().add_fault(refusal("GETCHPARAM", 106, "Channel not present"));
	else
		panel_->setTag(QStringLiteral("Mon16"));
	// Another window takes the activation and the panel is shown again, so the panel's activation
	// reads the slot of its new tag.
	if (cause == QLatin1String("beyond")) {
		// The slot is read at activation.
		QPointer<forms::Form> other = new forms::Form;
		other->Show();
		QVERIFY(QTest::qWaitForWindowActive(other));
		panel_->Show();
		QVERIFY(QTest::qWaitForWindowActive(panel_));
		delete other.data();
	}
	QVERIFY(crate_->messages.empty());
	// The timer runs, so the message handler can see that it was stopped by the time the box
	// appears.
	panel_->ChMon.start();
	bool timer_stopped = false, still_shown = false;
	// Records, while the box waits, that the timer is already stopped and the panel still shown;
	// the panel hides only after the box.
	crate_->on_message = [&](const forms::Message &) {
		timer_stopped = !panel_->ChMon.isActive();
		still_shown = panel_->isVisible();
	};
	tick();
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed."));
	QCOMPARE(crate_->messages[0].title, QStringLiteral("Attention"));
	QCOMPARE(crate_->messages[0].icon, forms::MsgIcon::Critical);
	QVERIFY(timer_stopped);
	QVERIFY(still_shown);
	QVERIFY(!panel_->isVisible());
	QVERIFY(!panel_->ChMon.isActive());
	// The panel leaves the loaded forms at once, but its object lives until the deferred deletes
	// run.
	QVERIFY(std::find(forms::Form::loadedForms().begin(), forms::Form::loadedForms().end(), panel_.data()) ==
	        forms::Form::loadedForms().end());
	deleteClosedWindows();
	// The QPointer reads null once the panel is deleted.
	QVERIFY(panel_.isNull());
}

// A board of model R4817 put into the slot does not count as the board being removed; the panel
// goes on reading the slot.
void PanelR4810Test::anotherFamilyMemberKeepsThePanel()
{
	tick();
	crate_->crate().insert_board(kSlot, cratesim::make_board("R4817", 7));
	// The renamed channel proves that the second refresh read the new board.
	crate_->crate().edit([](cratesim::Crate &crate) { crate.slots[kSlot]->channels[4].name = "Other"; });
	tick();
	QVERIFY(crate_->messages.empty());
	QVERIFY(panel_->isVisible());
	QCOMPARE(panel_->txtChName[4]->text(), QStringLiteral("Other"));
}

void PanelR4810Test::activationSetsTheTemperatureAxis()
{
	// A raw temperature maximum of 800 on every board shows as an axis top of 80.
	crate_->crate().edit([](cratesim::Crate &crate) {
		for (auto &board : crate.slots) {
			if (cratesim::Param *temp = board ? board->params.find("Temp") : nullptr)
				temp->desc.maximum = 800;
		}
	});
	crate_->h.GetCrateMap({}); // the control's cache takes the new limit
	// The new panel for slot 2 takes the limit when it is activated.
	QPointer<frmR4810> other = openPanel<frmR4810>(crate_->h, 2, QStringLiteral("R4810"));
	QCOMPARE(other->Temp->minimum(), 0.0);
	QCOMPARE(other->Temp->maximum(), 80.0);

	// A slot without a board: the activation fails unreported and leaves the axis.
	QPointer<frmR4810> empty = openPanel<frmR4810>(crate_->h, 3, QStringLiteral("R4810"));
	// Its timer is stopped, so the report below comes only from the hand-run refresh.
	empty->ChMon.stop();
	QCOMPARE(empty->Temp->minimum(), 0.0);
	// The designed 0 to 100 range stays.
	QCOMPARE(empty->Temp->maximum(), 100.0);
	QVERIFY(crate_->messages.empty());
	// The first refresh then reports the board removed.
	empty->ChMon_Timer();
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QCOMPARE(crate_->messages[0].prompt, QStringLiteral("Board removed."));
	delete other.data();
}

// ---- the write path ----

void PanelR4810Test::slotOfTheTagWithoutActivation_data()
{
	// Shown with the window's activation withheld, or never shown at all.
	QTest::addColumn<bool>("shown");
	QTest::newRow("shown, activation withheld") << true;
	QTest::newRow("loaded, never shown") << false;
}

// A panel whose window never gets activated refreshes, and writes to, the
// slot its tag names, not slot 0.
void PanelR4810Test::slotOfTheTagWithoutActivation()
{
	QFETCH(bool, shown);
	constexpr int kOther = 3;
	constexpr int kRow = 2;
	// A second R4810, in slot 3, told apart by its channel names and its temperature range.
	cratesim::Crate two = cratesim::builtin_crate();
	two.slots[kOther] = cratesim::make_board("R4810", 33);
	for (std::size_t ch = 0; ch < two.slots[kOther]->channels.size(); ++ch)
		two.slots[kOther]->channels[ch].name = "Slot3-" + std::to_string(ch);
	// A raw maximum of 700 makes slot 3's axis top 70, which marks a read from that board.
	two.slots[kOther]->params.find("Temp")->desc.maximum = 700;
	// The fixture's panel and crate go first, so the new emulator can start in the same range.
	cleanup();
	crate_ = std::make_unique<PanelCrate>(kRange, std::move(two));

	// Keeps the activation from the window for the whole test, so the panel gets no activation at
	// which to read its slot.
	const WithheldActivation withheld;
	QPointer<frmR4810> panel = new frmR4810(crate_->h);
	panel->setCaption(QStringLiteral("R4810 - Channels monitor - Slot 3"));
	panel->setTag(QStringLiteral("Mon3"));
	if (shown) {
		panel->Show();
		// The platform activates it; the window is never told.
		QVERIFY(QTest::qWaitForWindowActive(panel));
	}
	panel->ChMon.stop();
	crate_->crate().clear_requests();

	// An edit before the first refresh goes to slot 3.
	NumericField *field = panel->V0Set[kRow];
	if (shown) {
		field->setFocus();
		field->selectAll();
		QTest::keyClicks(field, QStringLiteral("321"));
		QTest::keyClick(field, Qt::Key_Return);
	} else {
		// A panel that is never shown cannot be typed into, so the field's value-change signal is
		// raised directly with the row and the value.
		Q_EMIT field->ValueChange(kRow, 321.0);
	}
	// A copy of the emulator's crate as it is at this moment.
	const cratesim::Crate edited = crate_->crate().crate();
	QCOMPARE(edited.slots[kOther]->channels[kRow].params.find("V0Set")->scaled(), 321.0);
	// The same row of slot 0 stays as it was.
	QVERIFY(edited.slots[kSlot]->channels[kRow].params.find("V0Set")->scaled() != 321.0);

	// The first refresh reads slot 3.
	panel->ChMon_Timer();
	QVERIFY(crate_->messages.empty());
	for (int ch = 0; ch < 12; ++ch)
		QCOMPARE(panel->txtChName[static_cast<std::size_t>(ch)]->text(), QStringLiteral("Slot3-%1").arg(ch));
	// 70 is slot 3's limit of 700 read as the axis top.
	QCOMPARE(panel->Temp->maximum(), 70.0);
	// The panel is still there, since no message closed it.
	QVERIFY(panel);
}

// Each row types a value into row 6 or clicks a switch there (typed is empty for a switch), and
// names the crate parameter the write must reach and the value it must leave. Pw and POn start off
// and PDwn starts on, so the three clicks give 1, 1 and 0.
void PanelR4810Test::writes_data()
{
	QTest::addColumn<QString>("column");
	QTest::addColumn<QString>("parameter");
	QTest::addColumn<QString>("typed");
	QTest::addColumn<double>("written");
	QTest::newRow("V0Set in its unit") << "V0Set"
	                                   << "V0Set"
	                                   << "1234" << 1234.0;
	QTest::newRow("I0Set in uA") << "I0Set"
	                             << "I0Set"
	                             << "250" << 250.0;
	QTest::newRow("RmpUp to RUp") << "RmpUp"
	                              << "RUp"
	                              << "120" << 120.0;
	QTest::newRow("RmpDwn to RDWn") << "RmpDwn"
	                                << "RDWn"
	                                << "30" << 30.0;
	QTest::newRow("TripExt") << "TripExt"
	                         << "TripExt"
	                         << "7" << 7.0;
	QTest::newRow("Pw on") << "ledPw"
	                       << "Pw"
	                       << "" << 1.0;
	QTest::newRow("POn on") << "POn"
	                        << "POn"
	                        << "" << 1.0;
	QTest::newRow("PDwn off") << "PDwn"
	                          << "PDwn"
	                          << "" << 0.0;
}

void PanelR4810Test::writes()
{
	QFETCH(QString, column);
	QFETCH(QString, parameter);
	QFETCH(QString, typed);
	QFETCH(double, written);
	constexpr int kRow = 6;
	// A first refresh makes the switches show the crate's state before the click toggles it.
	tick();
	if (typed.isEmpty()) { // a switch
		widgets::LampSwitch *button = column == QLatin1String("ledPw") ? panel_->ledPw[kRow]
		                              : column == QLatin1String("POn") ? panel_->POn[kRow]
		                                                               : panel_->PDwn[kRow];
		// Controls of the second page are hidden while the first page is shown, so the test brings
		// up the second page before clicking or typing.
		if (!button->isVisible())
			panel_->TabStrip1->setCurrentIndex(1);
		QTest::mouseClick(button, Qt::LeftButton);
	} else {
		NumericField *field = (panel_.data()->*numberColumn(column))[kRow];
		if (!field->isVisible())
			panel_->TabStrip1->setCurrentIndex(1);
		field->setFocus();
		field->selectAll();
		QTest::keyClicks(field, typed);
		// Return commits the typed value.
		QTest::keyClick(field, Qt::Key_Return);
	}
	QVERIFY(crate_->messages.empty());
	// The write must appear in the log as describeRequest spells it, for example "SETCHPARAM RUp
	// 6".
	QVERIFY(crate_->requests().contains(QStringLiteral("SETCHPARAM %1 %2").arg(parameter).arg(kRow)));
	const cratesim::Crate now = crate_->crate().crate();
	// The crate's stored value, in units.
	QCOMPARE(now.slots[kSlot]->channels[kRow].params.find(parameter.toStdString())->scaled(), written);
}

void PanelR4810Test::namesWrittenOnFocusMoves()
{
	// Before the first refresh the boxes hold "Text1", which names no
	// channel: passing through them writes nothing.
	panel_->txtChName[0]->setFocus();
	panel_->txtChName[1]->setFocus();
	panel_->V0Set[0]->setFocus();
	// Before the first refresh, moving through the name boxes sends no request.
	QCOMPARE(crate_->requests(), QStringList{});
	tick();
	panel_->txtChName[2]->setFocus();
	panel_->txtChName[2]->selectAll();
	QTest::keyClicks(panel_->txtChName[2], QStringLiteral("Cathode"));
	// From here, only the write made by leaving box 2 counts.
	crate_->crate().clear_requests();
	panel_->txtChName[3]->setFocus();
	// Leaving the box writes its new name, and the crate keeps it.
	QCOMPARE(crate_->requests(), QStringList{QStringLiteral("SETCHNAME 2 Cathode")});
	QCOMPARE(crate_->crate().crate().slots[kSlot]->channels[2].name, std::string("Cathode"));

	// Through the box without typing: the unchanged name is written again.
	panel_->V0Set[0]->setFocus();
	// The log is not cleared, so it holds both writes: entering box 3 and leaving it again writes
	// its unchanged name.
	QCOMPARE(crate_->requests(),
	         (QStringList{QStringLiteral("SETCHNAME 2 Cathode"), QStringLiteral("SETCHNAME 3 CH03")}));
	QVERIFY(crate_->messages.empty());
}

// Each row makes a write fail: a row past a five-channel board, a refused value, switch or name
// write, and a stopped crate. Only the stopped crate makes the next refresh close the panel.
void PanelR4810Test::refusedWrite_data()
{
	QTest::addColumn<QString>("cause");
	QTest::addColumn<QString>("column");
	QTest::addColumn<bool>("board_removed_next"); // the next refresh closes the panel
	QTest::newRow("row beyond the board") << "beyond"
	                                      << "V0Set" << false;
	QTest::newRow("value refused") << "refused"
	                               << "V0Set" << false;
	QTest::newRow("switch refused") << "refused"
	                                << "ledPw" << false;
	QTest::newRow("name refused") << "refused"
	                              << "txtChName" << false;
	QTest::newRow("link lost") << "link lost"
	                           << "V0Set" << true;
}

void PanelR4810Test::refusedWrite()
{
	QFETCH(QString, cause);
	QFETCH(QString, column);
	QFETCH(bool, board_removed_next);
	int row = 1;
	// Five channels leave row 7 without a channel.
	if (cause == QLatin1String("beyond")) {
		setChannelCount(5);
		row = 7;
	}
	tick();
	if (cause == QLatin1String("refused")) {
		// The refusal hits the command the chosen control sends: SETCHNAME for a name, SETCHPARAM
		// otherwise.
		crate_->crate().add_fault(refusal(column == QLatin1String("txtChName") ? "SETCHNAME" : "SETCHPARAM"));
	} else if (cause == QLatin1String("link lost")) {
		crate_->crate().stop();
	}
	// The timer runs, so the handler can see whether the box pauses it.
	panel_->ChMon.start();
	bool paused = false;
	crate_->on_message = [&](const forms::Message &) { paused = !panel_->ChMon.isActive(); };
	if (column == QLatin1String("ledPw")) {
		QTest::mouseClick(panel_->ledPw[static_cast<std::size_t>(row)], Qt::LeftButton);
	} else if (column == QLatin1String("txtChName")) {
		// A name is written when the focus leaves its box, so the focus passes through the box.
		panel_->txtChName[static_cast<std::size_t>(row)]->setFocus();
		panel_->V0Set[0]->setFocus();
	} else {
		NumericField *field = panel_->V0Set[static_cast<std::size_t>(row)];
		field->setFocus();
		field->selectAll();
		QTest::keyClicks(field, QStringLiteral("321"));
		QTest::keyClick(field, Qt::Key_Return);
	}
	QCOMPARE(crate_->messages.size(), std::size_t{1});
	QCOMPARE(crate_->messages[0].title, QStringLiteral("Attention"));
	QCOMPARE(crate_->messages[0].icon, forms::MsgIcon::Exclamation);
	QVERIFY(crate_->messages[0].prompt != QStringLiteral("Board removed."));
	// The timer is paused while the box waits and runs again afterwards, and the panel stays open
	// after a failed write.
	QVERIFY(paused);
	QVERIFY(panel_->ChMon.isActive());
	QVERIFY(panel_->isVisible());

	// Stopped again, so the next refresh is the hand-run one.
	panel_->ChMon.stop();
	tick();
	QCOMPARE(panel_->isVisible(), !board_removed_next);
	// The stopped crate adds a "Board removed." box; the other failures add none.
	QCOMPARE(crate_->messages.size(), std::size_t{board_removed_next ? 2u : 1u});
	if (board_removed_next)
		QCOMPARE(crate_->messages[1].prompt, QStringLiteral("Board removed."));
}

// ---- pages and looks ----

void PanelR4810Test::pageSwitch()
{
	// The first page shows frameMain and its controls, the second shows frameMore. The names,
	// status labels, board fields and tab strip show on both.
	tick();
	const std::vector<QWidget *> always = {panel_->txtChName[0], panel_->lblStatus[11], panel_->HVMax, panel_->Temp,
	                                       panel_->TabStrip1};
	const auto page = [&](int shown) {
		QCOMPARE(panel_->frameMain->isVisible(), shown == 1);
		QCOMPARE(panel_->frameMore->isVisible(), shown == 2);
		QCOMPARE(panel_->V0Set[0]->isVisible(), shown == 1);
		QCOMPARE(panel_->PDwn[0]->isVisible(), shown == 2);
		for (QWidget *control : always)
			QVERIFY(control->isVisible());
	};
	page(1);
	// Calling the change handler for the tab already shown must leave the page as it is.
	panel_->TabStrip1_Change(); // the tab already shown
	page(1);
	panel_->TabStrip1->setCurrentIndex(1);
	page(2);
	panel_->TabStrip1_Change();
	page(2);
	panel_->TabStrip1->setCurrentIndex(0);
	page(1);
}

void PanelR4810Test::overCurrentOnEitherPage_data()
{
	QTest::addColumn<int>("tab");
	QTest::newRow("Page 1") << 0;
	QTest::newRow("Page 2") << 1;
}

// Status 8 reads "OverCurrent" in the plot library's colours for 8, whichever page is shown. Row
// 3, left at status 0, keeps a different background.
void PanelR4810Test::overCurrentOnEitherPage()
{
	QFETCH(int, tab);
	panel_->TabStrip1->setCurrentIndex(tab);
	setChannelParam(4, "Status", 8);
	tick();
	QLabel *label = panel_->lblStatus[4];
	QCOMPARE(label->text(), QStringLiteral("OverCurrent"));
	QVERIFY(label->isVisible());
	const QPalette colours = label->palette();
	// toQColor converts the library's colour values, using the label's palette.
	QCOMPARE(colours.color(QPalette::Window), widgets::toQColor(plots::Lib::StatusBackColor(8), colours));
	QCOMPARE(colours.color(QPalette::WindowText), widgets::toQColor(plots::Lib::StatusForeColor(8), colours));
	QVERIFY(colours.color(QPalette::Window) != panel_->lblStatus[3]->palette().color(QPalette::Window));
}

void PanelR4810Test::readingsFitTheirFields()
{
	// Long readings: 1.4997 kV set, 2.9999 kV measured, 1499.5 uA.
	for (int ch = 0; ch < 12; ++ch) {
		// Exponent 3 with 10000 steps per unit, so V0Set shows "1.4997 kV".
		setChannelParam(ch, "V0Set", 1.4997, 3, 10000);
		setChannelParam(ch, "VMon", 2999.9);
		setChannelParam(ch, "IMon", 2999.99);
		setChannelParam(ch, "I0Set", 1499.5);
		setChannelParam(ch, "I1Set", 1499.5);
		setChannelParam(ch, "Status", 0x0200 | 0x0004); // "I-Trp-Down"
	}
	tick();
	for (int tab = 0; tab < 2; ++tab) {
		panel_->TabStrip1->setCurrentIndex(tab);
		// Every visible line edit on each page must fit its text in the room QLineEdit leaves for
		// it.
		for (const QLineEdit *field : panel_->findChildren<QLineEdit *>()) {
			if (!field->isVisible())
				continue;
			const int needed = field->fontMetrics().horizontalAdvance(field->text());
			QVERIFY2(needed <= textRoom(field), qPrintable(QStringLiteral("%1 \"%2\": %3 px in %4 px")
			                                                   .arg(field->objectName(), field->text())
			                                                   .arg(needed)
			                                                   .arg(textRoom(field))));
		}
		// Labels with text are measured against their contents rectangle.
		for (const QLabel *label : panel_->findChildren<QLabel *>()) {
			if (!label->isVisible() || label->text().isEmpty())
				continue;
			const int needed = label->fontMetrics().horizontalAdvance(label->text());
			QVERIFY2(needed <= label->contentsRect().width(), qPrintable(label->objectName() + u' ' + label->text()));
		}
	}
	// Each heading stands over its column.
	for (const panels::ColumnSpec &run : frmR4810::table().columns) {
		// Each column's heading must share the parent, left edge and width of the column's first
		// control, and must end above that control.
		const QWidget *heading = panel_->findChild<QWidget *>(QString::fromLatin1(run.heading));
		// value(0) gives null when no control has that name, which the next check catches.
		const QWidget *first = panel_->findChildren<QWidget *>(QString::fromLatin1(run.control)).value(0);
		QVERIFY(heading != nullptr && first != nullptr);
		QCOMPARE(heading->parentWidget(), first->parentWidget());
		QCOMPARE(heading->x(), first->x());
		QCOMPARE(heading->width(), first->width());
		QVERIFY(heading->geometry().bottom() < first->y());
	}
}

// Sets readings a little under each set value, several channels in different states and one long
// set value, so the pictures of both pages show these looks. screenshot does nothing unless
// VOLTARYX_SCREENSHOTS names a folder.
void PanelR4810Test::screenshots()
{
	for (int ch = 0; ch < 12; ++ch)
		setChannelParam(ch, "VMon", 100.0 * (ch + 1) - 0.3);
	setChannelParam(0, "V0Set", 1.4997, 3, 10000);
	setChannelParam(1, "Pw", 1);
	setChannelParam(1, "Status", 1);
	setChannelParam(2, "Status", 1 | 2);
	setChannelParam(4, "Status", 8);
	setChannelParam(5, "POn", 1);
	setChannelParam(6, "IMon", 1499.5);
	tick();
	screenshot(panel_, QStringLiteral("r4810-page1"));
	panel_->TabStrip1->setCurrentIndex(1);
	screenshot(panel_, QStringLiteral("r4810-page2"));
}

// Registers the control module, starts the application and runs the test slots above; the result
// is Qt Test's exit code.
int main(int argc, char *argv[])
{
	return runWindowTests<PanelR4810Test>(argc, argv);
}

#include "PanelR4810Test.moc"
