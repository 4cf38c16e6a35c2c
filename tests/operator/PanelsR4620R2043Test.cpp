// The panels frmR4620, frmR4620E and frmR2043, driven as the operator drives
// them, against an emulated crate on 127.0.22.0/24 reached through the real
// control. The crate records every request, so the tests read the refresh
// and the writes off the wire. Set VOLTARYX_SCREENSHOTS to a folder to get
// pictures of the windows.
#include "PanelFixture.h"
#include "panels/RefreshPlan.h"
#include "panels/frmR2043.h"
#include "panels/frmR4620.h"
#include "panels/frmR4620E.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"
#include "widgets/SlideGauge.h"

#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <map>

using namespace voltaryx;
using panel_fixture::PanelCrate;
using panels::BoardPanel;
using panels::frmR2043;
using panels::R4620Panel;

namespace {

// Drives the R4620, R4620E and R2043 windows one test at a time. init builds a fresh PanelCrate.
// Each test edits the emulated boards, opens a window with its timer stopped, clears the recorded
// requests and calls tick to run exactly one refresh. It then compares the request lines with
// lists built by r4620Reads and r2043Reads and checks the window's texts, values and messages. The
// helpers build and parse the crate's request lines, so expected and seen traffic are compared as
// plain strings. cleanup deletes every loaded form before dropping the crate.
constexpr char kRange[] = "127.0.22.0/24";

// The built-in crate's slots of these boards.
constexpr int kR4620Slot = 2;
constexpr int kR4620ESlot = 4;
constexpr int kR2043Slot = 5;

QString channelRead(const char *parameter, int channel)
{
	// Gives for example GETCHPARAM V0Set 3, the line the crate records for that read.
	return QStringLiteral("GETCHPARAM %1 %2").arg(QString::fromLatin1(parameter)).arg(channel);
}

QString nameRead(int channel)
{
	// For example GETCHNAME 5.
	return QStringLiteral("GETCHNAME %1").arg(channel);
}

QString boardRead(const char *parameter)
{
	// For example GETBDPARAM Temp.
	return QStringLiteral("GETBDPARAM ") + QString::fromLatin1(parameter);
}

// The reads of one R4620 or R4620E refresh after the crate map, as the
// design orders them: the family order without PDwn.
QStringList r4620Reads(int channels)
{
	// Board reads come first, BdStatus before Temp.
	QStringList reads{boardRead("BdStatus"), boardRead("Temp")};
	for (int ch = 0; ch < channels; ++ch) {
		reads << nameRead(ch);
		// Each parameter costs one request. The list holds nothing else, so with an exact
		// comparison no other request, such as a separate exponent read, may appear.
		for (const char *parameter : {"Pw", "V0Set", "I0Set", "V1Set", "I1Set", "SVMax", "Trip", "TripInt", "TripExt",
		                              "POn", "VMon", "IMon", "Status", "RUp", "RDWn"})
			reads << channelRead(parameter, ch);
	}
	return reads;
}

// The reads of one R2043 refresh after the crate map: the status right
// after the switch, none for channel 2, the values from channel 3 on.
QStringList r2043Reads(int channels)
{
	// Temp is the R2043's only board read.
	QStringList reads{boardRead("Temp")};
	for (int ch = 0; ch < channels; ++ch) {
		reads << nameRead(ch) << channelRead("Pw", ch);
		if (ch != 2)
			reads << channelRead("Status", ch);
		// Worked example: r2043Reads(4) gives Temp, then name, Pw and Status for channels 0 and 1,
		// name and Pw for channel 2, then for channel 3 name, Pw, Status and the seven values.
		if (ch < 3)
			continue;
		for (const char *parameter : {"V0Set", "I0Set", "SVMax", "VMon", "IMon", "RUp", "RDWn"})
			reads << channelRead(parameter, ch);
	}
	return reads;
}

// The parameter that a request line names, if any.
QString parameterOf(const QString &request)
{
	const QStringList words = request.split(u' ');
	// Only value requests name a parameter. Name requests and crate exchanges give the empty
	// string, which no lacked list holds. split always yields at least one word, so words[0]
	// exists even for an empty line.
	const bool named = words[0] == QLatin1String("GETCHPARAM") || words[0] == QLatin1String("SETCHPARAM") ||
	                   words[0] == QLatin1String("GETBDPARAM");
	return named && words.size() > 1 ? words[1] : QString();
}

// The channel that a request line names, or -1.
int channelOf(const QString &request)
{
	const QStringList words = request.split(u' ');
	if (words[0] == QLatin1String("GETCHPARAM") || words[0] == QLatin1String("SETCHPARAM"))
		return words.value(2).toInt();
	if (words[0] == QLatin1String("GETCHNAME") || words[0] == QLatin1String("SETCHNAME"))
		return words.value(1).toInt();
	// Board and crate requests give -1, which passes any check that the channel is below a count,
	// even a count of 0.
	return -1;
}

// The parameters that a window has no column for.
QStringList lackedParameters(const QString &window)
{
	// Checked against every request of noRequestNamesAParameterTheWindowLacks, writes included.
	if (window == QLatin1String("frmR2043"))
		return {QStringLiteral("V1Set"),   QStringLiteral("I1Set"), QStringLiteral("Trip"), QStringLiteral("TripInt"),
		        QStringLiteral("TripExt"), QStringLiteral("POn"),   QStringLiteral("PDwn"), QStringLiteral("HVMax")};
	return {QStringLiteral("PDwn"), QStringLiteral("HVMax")};
}

int slotOf(const QString &window)
{
	// Any name but the two R4620 windows maps to the R2043 slot.
	if (window == QLatin1String("frmR4620"))
		return kR4620Slot;
	if (window == QLatin1String("frmR4620E"))
		return kR4620ESlot;
	return kR2043Slot;
}

// Types `text` into a numeric field and commits it with Enter.
void typeInto(QWidget *field, const QString &text)
{
	field->setFocus();
	QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
	QTest::keyClicks(field, text);
	// Return commits the typed value; in noRequestNamesAParameterTheWindowLacks each such commit
	// must cost exactly one SETCHPARAM.
	QTest::keyClick(field, Qt::Key_Return);
}

cratesim::Board &boardOf(cratesim::Crate &crate, int slot)
{
	// Slots are indexed by slot number and dereferenced without a check, so the slot must hold a
	// board.
	return *crate.slots[static_cast<std::size_t>(slot)];
}

cratesim::Param &channelParam(cratesim::Crate &crate, int slot, int channel, const char *name)
{
	// find gives a pointer that is null for an absent parameter (screenshots tests it for IMon);
	// here it is dereferenced, so the channel must have the parameter.
	return *boardOf(crate, slot).channels[static_cast<std::size_t>(channel)].params.find(name);
}

QString channelName(int channel)
{
	// Two digits, zero-padded: 7 gives CH07, 12 gives CH12.
	return QStringLiteral("CH%1").arg(channel, 2, 10, QChar(u'0'));
}

} // namespace

class PanelsR4620R2043Test : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	void tablesAreSound();
	// Each _data slot fills the rows that QFETCH reads in the test slot of the same name, and Qt
	// Test runs that slot once per row.
	void boardStatusText_data();
	void boardStatusText();
	void boardStatusRewrittenWhileAGuardedFieldHasTheFocus_data();
	void boardStatusRewrittenWhileAGuardedFieldHasTheFocus();
	void refreshReadsInTheWindowsOrder_data();
	void refreshReadsInTheWindowsOrder();
	void noRequestNamesAParameterTheWindowLacks_data();
	void noRequestNamesAParameterTheWindowLacks();
	void channelsBeyondTheRowsCloseAfterTheRows_data();
	void channelsBeyondTheRowsCloseAfterTheRows();
	void fewerChannelsLeaveTheRowsAsDesigned_data();
	void fewerChannelsLeaveTheRowsAsDesigned();

	void r2043ElementsShowTheirChannels_data();
	void r2043ElementsShowTheirChannels();
	void r2043EditsWriteTheElementsChannel_data();
	void r2043EditsWriteTheElementsChannel();
	void r2043GuardedValueCostsNoRequest_data();
	void r2043GuardedValueCostsNoRequest();
	void r2043WriteBeyondTheBoardIsReported();
	void r2043IsOneFixedPage();

	void screenshots();

private:
	// Opens the window for its slot of the crate, as the main window does,
	// with its timer stopped: the tests run each refresh themselves.
	BoardPanel *open(const QString &window);
	// Runs one refresh by calling the timer's slot directly; with the timer stopped in open, this
	// is the only way a refresh happens.
	static void tick(BoardPanel *panel) { panel->ChMon_Timer(); }
	// The requests since the last clear, without the crate-map exchanges.
	QStringList reads() const;
	// Gives the board of `slot` `count` channels: fewer drops the last ones,
	// more repeats the last one under the next names.
	void setChannels(int slot, int count);
	// The message boxes the windows raised, as the fixture records them.
	const std::vector<forms::Message> &messages() const { return crate_->messages; }

	// Created in init and reset in cleanup, so each test starts from the built-in crate.
	std::unique_ptr<PanelCrate> crate_;
};

void PanelsR4620R2043Test::init()
{
	crate_ = std::make_unique<PanelCrate>(kRange);
}

void PanelsR4620R2043Test::cleanup()
{
	// Every window is deleted before the crate, so no window from one test is still loaded in the
	// next.
	for (forms::Form *form : forms::Form::loadedForms())
		delete form;
	crate_.reset();
}

BoardPanel *PanelsR4620R2043Test::open(const QString &window)
{
	const int slot = slotOf(window);
	// The board code is the name after frm: frmR4620E gives R4620E.
	const QString code = window.mid(3);
	BoardPanel *panel = nullptr;
	if (window == QLatin1String("frmR4620"))
		panel = panel_fixture::openPanel<panels::frmR4620>(crate_->h, slot, code);
	else if (window == QLatin1String("frmR4620E"))
		panel = panel_fixture::openPanel<panels::frmR4620E>(crate_->h, slot, code);
	else
		panel = panel_fixture::openPanel<panels::frmR2043>(crate_->h, slot, code);
	// The tests call tick themselves, so the timer must not refresh between a clear_requests and
	// the checks.
	panel->ChMon.stop();
	return panel;
}

QStringList PanelsR4620R2043Test::reads() const
{
	QStringList lines = crate_->requests();
	// Crate map, system info and component exchanges are dropped, leaving the board's own reads
	// and writes.
	lines.removeIf([](const QString &line) {
		return line == QLatin1String("GETCRATEMAP") || line == QLatin1String("GETSYSINFO") ||
		       line == QLatin1String("GETSYSCOMP");
	});
	return lines;
}

void PanelsR4620R2043Test::setChannels(int slot, int count)
{
	// Growing copies the last channel, so its parameters repeat, and names the copy by its index:
	// 12 channels raised to 13 add a copy of channel 11 named CH12. back() needs at least one
	// channel to grow from. resize then drops channels when fewer are wanted and does nothing
	// after growing.
	crate_->crate().edit([&](cratesim::Crate &crate) {
		auto &channels = boardOf(crate, slot).channels;
		while (static_cast<int>(channels.size()) < count) {
			cratesim::Channel extra = channels.back();
			extra.name = channelName(static_cast<int>(channels.size())).toStdString();
			channels.push_back(extra);
		}
		channels.resize(static_cast<std::size_t>(count));
	});
}

void PanelsR4620R2043Test::tablesAreSound()
{
	// Each of the three tables must pass checkSpec with no flaw.
	QCOMPARE(panels::checkSpec(panels::frmR4620::table()), QStringList());
	QCOMPARE(panels::checkSpec(panels::frmR4620E::table()), QStringList());
	QCOMPARE(panels::checkSpec(panels::frmR2043::table()), QStringList());
}

// ---- the R4620 windows ----

void PanelsR4620R2043Test::boardStatusText_data()
{
	QTest::addColumn<QString>("window");
	QTest::addColumn<int>("word");
	QTest::addColumn<QString>("text");
	for (const char *window : {"frmR4620", "frmR4620E"}) {
		// When several bits are set, one text stands for them all: bits 1 and 2 give the checksum
		// text, bits 16 and 32 one temperature text.
		QTest::addRow("%s, 0", window) << window << 0 << "Good";
		QTest::addRow("%s, power fail and checksum", window) << window << (1 | 2) << "FW Checksum Error";
		QTest::addRow("%s, both temperatures", window) << window << (16 | 32) << "Over Temp.";
	}
}

// Sets the board status word and an alarm on channel 0, refreshes once and checks the board
// label's text. The label keeps the window's own colours whatever the word, while channel 0's
// label shows the alarm, and no message is raised.
void PanelsR4620R2043Test::boardStatusText()
{
	QFETCH(QString, window);
	QFETCH(int, word);
	QFETCH(QString, text);
	const int slot = slotOf(window);
	crate_->crate().edit([&](cratesim::Crate &crate) {
		boardOf(crate, slot).params.find("BdStatus")->value = static_cast<std::uint32_t>(word);
		// An alarm on a channel colours its status label, never the board's.
		channelParam(crate, slot, 0, "Status").value = cratesim::channel_status::over_current;
	});
	// The cast takes both R4620 windows to be R4620Panel.
	auto *panel = static_cast<R4620Panel *>(open(window));
	tick(panel);
	QCOMPARE(panel->BdStatus->text(), text);
	QCOMPARE(panel->lblStatus[0]->text(), QStringLiteral("OverCurrent"));
	const QPalette colours = panel->palette();
	QCOMPARE(panel->BdStatus->palette().color(QPalette::WindowText), colours.color(QPalette::WindowText));
	QCOMPARE(panel->BdStatus->palette().color(QPalette::Window), colours.color(QPalette::Window));
	QVERIFY(messages().empty());
}

void PanelsR4620R2043Test::boardStatusRewrittenWhileAGuardedFieldHasTheFocus_data()
{
	QTest::addColumn<QString>("window");
	QTest::newRow("frmR4620") << "frmR4620";
	QTest::newRow("frmR4620E") << "frmR4620E";
}

// V0Set of channel 0 gets the focus and uncommitted text. After a change of board status, the next
// refresh must rewrite the board label, leave the typed text and skip that field's read.
void PanelsR4620R2043Test::boardStatusRewrittenWhileAGuardedFieldHasTheFocus()
{
	QFETCH(QString, window);
	auto *panel = static_cast<R4620Panel *>(open(window));
	tick(panel);
	QCOMPARE(panel->BdStatus->text(), QStringLiteral("Good"));
	widgets::NumericField *field = panel->V0Set[0];
	field->setFocus();
	QTest::keyClicks(field, QStringLiteral("12"));
	const QString typed = field->text();
	crate_->crate().edit([&](cratesim::Crate &crate) {
		boardOf(crate, slotOf(window)).params.find("BdStatus")->value = cratesim::board_status::power_fail;
	});
	// Cleared after the edit, so the check below sees only the second refresh.
	crate_->crate().clear_requests();
	tick(panel);
	QCOMPARE(panel->BdStatus->text(), QStringLiteral("Power Fail"));
	QCOMPARE(field->text(), typed);
	// The guarded field with the focus costs no request.
	QVERIFY(!reads().contains(channelRead("V0Set", 0)));
}

void PanelsR4620R2043Test::refreshReadsInTheWindowsOrder_data()
{
	QTest::addColumn<QString>("window");
	QTest::addColumn<int>("channels");
	// Each count equals the window's rows, as channelsBeyondTheRowsCloseAfterTheRows gives them.
	QTest::newRow("frmR4620, 12 channels") << "frmR4620" << 12;
	QTest::newRow("frmR4620E, 9 channels") << "frmR4620E" << 9;
	QTest::newRow("frmR2043, 21 channels") << "frmR2043" << 21;
}

void PanelsR4620R2043Test::refreshReadsInTheWindowsOrder()
{
	QFETCH(QString, window);
	QFETCH(int, channels);
	BoardPanel *panel = open(window);
	// Cleared after open, so the requests of opening are not counted.
	crate_->crate().clear_requests();
	tick(panel);
	QCOMPARE(reads(), window == QLatin1String("frmR2043") ? r2043Reads(channels) : r4620Reads(channels));
	QVERIFY(messages().empty());
}

void PanelsR4620R2043Test::noRequestNamesAParameterTheWindowLacks_data()
{
	QTest::addColumn<QString>("window");
	QTest::newRow("frmR4620") << "frmR4620";
	QTest::newRow("frmR4620E") << "frmR4620E";
	QTest::newRow("frmR2043") << "frmR2043";
}

// Two refreshes around one edit of element 0 of every editable column.
void PanelsR4620R2043Test::noRequestNamesAParameterTheWindowLacks()
{
	QFETCH(QString, window);
	BoardPanel *panel = open(window);
	crate_->crate().clear_requests();
	tick(panel);
	// Counts the values typed and the switches clicked; each must give exactly one SETCHPARAM.
	int edits = 0;
	// The fields of the page shown.
	const auto edit_page = [&] {
		for (auto *field : panel->findChildren<widgets::NumericField *>()) {
			// Only editable fields of element 0 on the page shown are typed into.
			if (field->mode() != widgets::NumericField::Mode::Editable || field->index() != 0 ||
			    !field->isVisibleTo(panel))
				continue;
			typeInto(field, QStringLiteral("1"));
			++edits;
		}
		for (auto *button : panel->findChildren<widgets::LampSwitch *>()) {
			if (button->index() != 0 || !button->isVisibleTo(panel))
				continue;
			QTest::mouseClick(button, Qt::LeftButton);
			++edits;
		}
	};
	edit_page();
	// The R4620 windows have a second tab page; the R2043 has no tab strip, so TabStrip1 is null
	// there.
	if (panel->TabStrip1) {
		panel->TabStrip1->setCurrentIndex(1);
		edit_page();
	}
	// Every editable column but the names: 5 numbers and a switch on the
	// R2043, 10 numbers and 2 switches on the R4620 windows.
	QCOMPARE(edits, window == QLatin1String("frmR2043") ? 6 : 12);
	// A second refresh after the edits, so reads that follow writes are checked too.
	tick(panel);
	const QStringList lacked = lackedParameters(window);
	// requests() keeps the crate exchanges, which name no parameter.
	const QStringList seen = crate_->requests();
	for (const QString &request : seen)
		QVERIFY2(!lacked.contains(parameterOf(request)), qPrintable(request));
	QCOMPARE(seen.filter(QStringLiteral("SETCHPARAM")).size(), edits);
	QVERIFY(messages().empty());
}

void PanelsR4620R2043Test::channelsBeyondTheRowsCloseAfterTheRows_data()
{
	QTest::addColumn<QString>("window");
	QTest::addColumn<int>("channels");
	QTest::addColumn<int>("rows");
	QTest::newRow("frmR4620E, 12 channels") << "frmR4620E" << 12 << 9;
	QTest::newRow("frmR4620, 13 channels") << "frmR4620" << 13 << 12;
	QTest::newRow("frmR2043, 22 channels") << "frmR2043" << 22 << 21;
}

void PanelsR4620R2043Test::channelsBeyondTheRowsCloseAfterTheRows()
{
	QFETCH(QString, window);
	QFETCH(int, channels);
	QFETCH(int, rows);
	// More channels than rows: the window must refresh every row, then report the board as removed
	// and close.
	setChannels(slotOf(window), channels);
	// QPointer turns null once the window is deleted, which is checked at the end.
	QPointer<BoardPanel> panel = open(window);
	// What the last row shows while the message is up.
	QString last_name;
	// Starts at -1, so a message that never calls back fails the ramp check.
	double last_ramp = -1;
	const auto last = static_cast<std::size_t>(rows - 1);
	// Runs when the message is raised and records the last row as it stands then, which shows the
	// rows were filled before the message.
	crate_->on_message = [&](const forms::Message &) {
		if (auto *r2043 = qobject_cast<frmR2043 *>(panel)) {
			last_name = r2043->txtChName[last]->text();
			// R2043 RmpDwn elements start at channel 3, so row 20 is element 17.
			last_ramp = r2043->RmpDwn[last - 3]->value();
		} else if (auto *r4620 = qobject_cast<R4620Panel *>(panel)) {
			last_name = r4620->txtChName[last]->text();
			last_ramp = r4620->RmpDwn[last]->value();
		}
	};
	crate_->crate().clear_requests();
	tick(panel);
	QCOMPARE(messages().size(), std::size_t{1});
	QCOMPARE(messages()[0].prompt, QStringLiteral("Board removed."));
	QCOMPARE(messages()[0].title, QStringLiteral("Attention"));
	QVERIFY(messages()[0].icon == forms::MsgIcon::Critical);
	QCOMPARE(last_name, channelName(rows - 1));
	QCOMPARE(last_ramp, 50.0);
	// The last request is the last row's RDWn, so nothing past the rows is read.
	QCOMPARE(reads().last(), channelRead("RDWn", rows - 1));
	// After the closed windows are deleted the pointer is null: the window closed itself once the
	// message was answered.
	panel_fixture::deleteClosedWindows();
	QVERIFY(panel.isNull());
}

void PanelsR4620R2043Test::fewerChannelsLeaveTheRowsAsDesigned_data()
{
	QTest::addColumn<QString>("window");
	QTest::addColumn<int>("channels");
	QTest::newRow("frmR4620, 8 channels") << "frmR4620" << 8;
	QTest::newRow("frmR4620E, 5 channels") << "frmR4620E" << 5;
	QTest::newRow("frmR2043, 10 channels") << "frmR2043" << 10;
	QTest::newRow("frmR2043, 2 channels") << "frmR2043" << 2;
	QTest::newRow("frmR2043, no channel") << "frmR2043" << 0;
}

// Rows from the board's channel count on keep their design contents through
// two refreshes and are never read.
void PanelsR4620R2043Test::fewerChannelsLeaveTheRowsAsDesigned()
{
	QFETCH(QString, window);
	QFETCH(int, channels);
	setChannels(slotOf(window), channels);
	BoardPanel *panel = open(window);
	crate_->crate().clear_requests();
	// Two refreshes, so a row that the first one left alone must stay alone through the next.
	tick(panel);
	tick(panel);
	QVERIFY(messages().empty());
	// No request names a channel at or past the count; board reads give -1 and pass.
	for (const QString &request : reads())
		QVERIFY2(channelOf(request) < channels, qPrintable(request));
	// Design contents: name Text1, an empty status, and a set field with its design format and 0.
	// A null status or set stands for an element the row does not have.
	const auto designed = [](const QLineEdit *name, const QLabel *status, const widgets::NumericField *set) {
		return name->text() == QLatin1String("Text1") && (!status || status->text().isEmpty()) &&
		       (!set || (set->format() == QLatin1String(" k\"V\"") && set->value() == 0.0));
	};
	if (auto *r2043 = qobject_cast<frmR2043 *>(panel)) {
		if (channels == 0)
			QCOMPARE(reads(), (QStringList{boardRead("Temp"), boardRead("Temp")}));
		// The board temperature is shown even with no channel.
		QCOMPARE(r2043->Temp->value(), 27.5);
		for (int ch = 0; ch < 21; ++ch) {
			const auto k = static_cast<std::size_t>(ch);
			// Channel 2 has no status, and the channels after it sit one element lower; V0Set
			// starts at channel 3.
			const QLabel *status = ch == 2 ? nullptr : r2043->lblStatus[ch < 2 ? k : k - 1];
			const widgets::NumericField *set = ch < 3 ? nullptr : r2043->V0Set[k - 3];
			// Rows at or past the count must keep the design, and rows below it must not.
			QVERIFY2(designed(r2043->txtChName[k], status, set) == (ch >= channels), qPrintable(QString::number(ch)));
			// No power lamp is lit in any row.
			QVERIFY(!r2043->ledPw[k]->value());
		}
	} else {
		auto *r4620 = static_cast<R4620Panel *>(panel);
		// On the R4620 windows every column has one element per row, status and set included.
		for (std::size_t row = 0; row < r4620->txtChName.size(); ++row)
			QVERIFY2(designed(r4620->txtChName[row], r4620->lblStatus[row], r4620->V0Set[row]) ==
			             (row >= static_cast<std::size_t>(channels)),
			         qPrintable(QString::number(row)));
	}
}

// ---- the R2043 window ----

void PanelsR4620R2043Test::r2043ElementsShowTheirChannels_data()
{
	QTest::addColumn<QString>("column");
	QTest::addColumn<int>("element");
	QTest::addColumn<int>("channel");
	QTest::newRow("lblStatus(0) shows channel 0") << "lblStatus" << 0 << 0;
	QTest::newRow("lblStatus(1) shows channel 1") << "lblStatus" << 1 << 1;
	QTest::newRow("lblStatus(2) shows channel 3") << "lblStatus" << 2 << 3;
	QTest::newRow("lblStatus(19) shows channel 20") << "lblStatus" << 19 << 20;
	QTest::newRow("V0Set(0) shows channel 3") << "V0Set" << 0 << 3;
	QTest::newRow("V0Set(17) shows channel 20") << "V0Set" << 17 << 20;
	QTest::newRow("IMon(9) shows channel 12") << "IMon" << 9 << 12;
	QTest::newRow("ledPw(2) shows channel 2") << "ledPw" << 2 << 2;
	QTest::newRow("txtChName(20) shows channel 20") << "txtChName" << 20 << 20;
}

// One channel stands out from all the others; only its element shows it.
void PanelsR4620R2043Test::r2043ElementsShowTheirChannels()
{
	QFETCH(QString, column);
	QFETCH(int, element);
	QFETCH(int, channel);
	crate_->crate().edit([&](cratesim::Crate &crate) {
		// The chosen channel gets values no other channel has. V0Set and IMon are set only from
		// channel 3, the first channel with those columns.
		cratesim::Channel &target = boardOf(crate, kR2043Slot).channels[static_cast<std::size_t>(channel)];
		target.name = "picked";
		target.params.find("Pw")->value = 1;
		target.params.find("Status")->value = cratesim::channel_status::over_current;
		if (channel >= 3) {
			target.params.find("V0Set")->set_scaled(42.5);
			target.params.find("IMon")->set_scaled(12.5);
		}
	});
	auto *panel = static_cast<frmR2043 *>(open(QStringLiteral("frmR2043")));
	tick(panel);
	// By default a column stands out by its name box; ledPw uses that count of 21.
	std::size_t count = panel->txtChName.size();
	std::function<bool(std::size_t)> stands_out = [&](std::size_t k) {
		return panel->txtChName[k]->text() == QLatin1String("picked");
	};
	if (column == QLatin1String("lblStatus")) {
		count = panel->lblStatus.size();
		stands_out = [&](std::size_t k) { return panel->lblStatus[k]->text() == QLatin1String("OverCurrent"); };
	} else if (column == QLatin1String("V0Set")) {
		count = panel->V0Set.size();
		stands_out = [&](std::size_t k) { return panel->V0Set[k]->value() == 42.5; };
	} else if (column == QLatin1String("IMon")) {
		count = panel->IMon.size();
		// The field holds the scaled 12.5 times 1e-6, compared within 1e-9 because that product is
		// not exact in floating point.
		stands_out = [&](std::size_t k) { return std::abs(panel->IMon[k]->value() - 12.5e-6) < 1e-9; };
	} else if (column == QLatin1String("ledPw")) {
		stands_out = [&](std::size_t k) { return panel->ledPw[k]->value(); };
	}
	// Exactly the chosen element, and no other, stands out.
	for (std::size_t k = 0; k < count; ++k)
		QVERIFY2(stands_out(k) == (k == static_cast<std::size_t>(element)), qPrintable(QString::number(k)));
	// An alarm also turns the status label's background red.
	if (column == QLatin1String("lblStatus"))
		QCOMPARE(panel->lblStatus[static_cast<std::size_t>(element)]->palette().color(QPalette::Window),
		         QColor(Qt::red));
}

void PanelsR4620R2043Test::r2043EditsWriteTheElementsChannel_data()
{
	QTest::addColumn<QString>("column");
	QTest::addColumn<int>("element");
	QTest::addColumn<QString>("typed");
	QTest::addColumn<QString>("write");
	// Each row gives the element, the text typed and the one request it must cause; V0Set element
	// 0 writes channel 3.
	QTest::newRow("V0Set(0) writes channel 3") << "V0Set" << 0 << "42.5"
	                                           << "SETCHPARAM V0Set 3";
	QTest::newRow("V0Set(17) writes channel 20") << "V0Set" << 17 << "42.5"
	                                             << "SETCHPARAM V0Set 20";
	QTest::newRow("I0Set(5) writes channel 8") << "I0Set" << 5 << "12"
	                                           << "SETCHPARAM I0Set 8";
	QTest::newRow("SVMax(17) writes channel 20") << "SVMax" << 17 << "80"
	                                             << "SETCHPARAM SVMax 20";
	QTest::newRow("RmpUp(0) writes channel 3") << "RmpUp" << 0 << "20"
	                                           << "SETCHPARAM RUp 3";
	QTest::newRow("RmpDwn(17) writes channel 20") << "RmpDwn" << 17 << "30"
	                                              << "SETCHPARAM RDWn 20";
	QTest::newRow("ledPw(2) writes channel 2") << "ledPw" << 2 << ""
	                                           << "SETCHPARAM Pw 2";
	QTest::newRow("ledPw(17) writes channel 17") << "ledPw" << 17 << ""
	                                             << "SETCHPARAM Pw 17";
	QTest::newRow("txtChName(2) writes channel 2") << "txtChName" << 2 << "low side"
	                                               << "SETCHNAME 2 low side";
	QTest::newRow("txtChName(20) writes channel 20") << "txtChName" << 20 << "last one"
	                                                 << "SETCHNAME 20 last one";
}

void PanelsR4620R2043Test::r2043EditsWriteTheElementsChannel()
{
	QFETCH(QString, column);
	QFETCH(int, element);
	QFETCH(QString, typed);
	QFETCH(QString, write);
	auto *panel = static_cast<frmR2043 *>(open(QStringLiteral("frmR2043")));
	// Away from the first name box, which took the focus when the window
	// opened (and whose name this writes).
	panel->ledPw[0]->setFocus();
	tick(panel);
	crate_->crate().clear_requests();
	const auto k = static_cast<std::size_t>(element);
	if (column == QLatin1String("ledPw")) {
		QTest::mouseClick(panel->ledPw[k], Qt::LeftButton);
	} else if (column == QLatin1String("txtChName")) {
		// A name is written when its box loses the focus, so setText is followed by a move of the
		// focus to the power lamp.
		panel->txtChName[k]->setFocus();
		panel->txtChName[k]->setText(typed);
		panel->ledPw[k]->setFocus();
	} else {
		const std::map<QString, widgets::NumericField *> fields{
		    {QStringLiteral("V0Set"), panel->V0Set[k]},   {QStringLiteral("I0Set"), panel->I0Set[k]},
		    {QStringLiteral("SVMax"), panel->SVMax[k]},   {QStringLiteral("RmpUp"), panel->RmpUp[k]},
		    {QStringLiteral("RmpDwn"), panel->RmpDwn[k]},
		};
		typeInto(fields.at(column), typed);
	}
	QVERIFY(messages().empty());
	// Exactly one request: the write, with no read before or after it.
	QCOMPARE(crate_->requests(), QStringList{write});
	// A snapshot of the crate after the write.
	const cratesim::Crate after = crate_->crate().crate();
	const int channel = channelOf(write);
	const cratesim::Channel &written = after.slots[kR2043Slot]->channels[static_cast<std::size_t>(channel)];
	if (column == QLatin1String("txtChName"))
		QCOMPARE(QString::fromStdString(written.name), typed);
	else if (column == QLatin1String("ledPw"))
		QCOMPARE(written.params.find("Pw")->value, 1u);
	else
		QCOMPARE(written.params.find(parameterOf(write).toStdString())->scaled(), typed.toDouble());
}

void PanelsR4620R2043Test::r2043GuardedValueCostsNoRequest_data()
{
	QTest::addColumn<int>("element");
	QTest::newRow("V0Set(0)") << 0;
	QTest::newRow("V0Set(17)") << 17;
}

// A typed V0Set value is overwritten by the first refresh. Once typed again, the next refresh must
// keep it and read every value but that one field.
void PanelsR4620R2043Test::r2043GuardedValueCostsNoRequest()
{
	QFETCH(int, element);
	auto *panel = static_cast<frmR2043 *>(open(QStringLiteral("frmR2043")));
	widgets::NumericField *field = panel->V0Set[static_cast<std::size_t>(element)];
	field->setFocus();
	// The typed 7 is not committed.
	QTest::keyClicks(field, QStringLiteral("7"));
	// The first refresh writes even the field with the focus.
	tick(panel);
	// The field shows the crate's 100.0, replacing the typed 7.
	QCOMPARE(field->value(), 100.0);
	QTest::keyClicks(field, QStringLiteral("7"));
	const QString typed = field->text();
	crate_->crate().clear_requests();
	tick(panel);
	QCOMPARE(field->text(), typed);
	// The full 21-channel refresh less the focused field's read; element 17 is channel 20.
	QStringList expected = r2043Reads(21);
	QVERIFY(expected.removeOne(channelRead("V0Set", element + 3)));
	QCOMPARE(reads(), expected);
}

void PanelsR4620R2043Test::r2043WriteBeyondTheBoardIsReported()
{
	// Ten channels: channels 0 to 9.
	setChannels(kR2043Slot, 10);
	QPointer<BoardPanel> opened = open(QStringLiteral("frmR2043"));
	auto *panel = static_cast<frmR2043 *>(opened.data());
	tick(panel);
	// The timer runs, so the test can check that it survives the failed write.
	panel->ChMon.start();
	// Element 7 stands for channel 10, which the board does not have.
	typeInto(panel->V0Set[7], QStringLiteral("5"));
	// One exclamation message naming the channel, not the critical board-removed one.
	QCOMPARE(messages().size(), std::size_t{1});
	QCOMPARE(messages()[0].title, QStringLiteral("Attention"));
	QVERIFY(messages()[0].icon == forms::MsgIcon::Exclamation);
	QVERIFY2(messages()[0].prompt.contains(QStringLiteral("channel 10")), qPrintable(messages()[0].prompt));
	QVERIFY(!opened.isNull());
	QVERIFY(panel->isVisible());
	QVERIFY(panel->ChMon.isActive());
	// A refresh of the ten channels raises nothing more.
	tick(panel);
	QCOMPARE(messages().size(), std::size_t{1});
}

void PanelsR4620R2043Test::r2043IsOneFixedPage()
{
	auto *panel = static_cast<frmR2043 *>(open(QStringLiteral("frmR2043")));
	// The window has no tab strip at all.
	QVERIFY(panel->TabStrip1 == nullptr);
	QVERIFY(panel->findChild<QTabBar *>() == nullptr);
	QCOMPARE(panel->Frame2->title(), QStringLiteral("High Voltage Supply"));
	QCOMPARE(panel->Frame3->title(), QStringLiteral("Low Voltage Supply"));
	QCOMPARE(panel->Frame1->title(), QStringLiteral("R2044 Remote Board"));
	QCOMPARE(panel->Temp->orientation(), Qt::Horizontal);
	QCOMPARE(panel->Temp->caption(), QStringLiteral("Board Temperature (C\u00b0)"));
	const Qt::WindowFlags flags = panel->windowFlags();
	QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
	QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
	// Equal minimum and maximum sizes fix the window's size.
	QCOMPARE(panel->minimumSize(), panel->maximumSize());
	QCOMPARE(panel->client()->size(), QSize(614, 507));
	// Every element stands in the frame of its channel's group.
	QCOMPARE(panel->txtChName[1]->parentWidget(), panel->Frame2);
	// Channel 1 stands in Frame2, channel 2 in Frame3 and channel 3 onwards in Frame1;
	// lblStatus[2] is channel 3, so it stands in Frame1.
	QCOMPARE(panel->txtChName[2]->parentWidget(), panel->Frame3);
	QCOMPARE(panel->ledPw[3]->parentWidget(), panel->Frame1);
	QCOMPARE(panel->lblStatus[1]->parentWidget(), panel->Frame2);
	QCOMPARE(panel->lblStatus[2]->parentWidget(), panel->Frame1);
	QCOMPARE(panel->V0Set[17]->geometry(), QRect(124, 380, 49, 19));
}

// ---- pictures ----

void PanelsR4620R2043Test::screenshots()
{
	crate_->crate().edit([](cratesim::Crate &crate) {
		for (int slot : {kR4620Slot, kR4620ESlot, kR2043Slot}) {
			cratesim::Board &board = boardOf(crate, slot);
			for (std::size_t ch = 0; ch < board.channels.size(); ++ch) {
				cratesim::ParamList &params = board.channels[ch].params;
				// Power is off for channels 1, 4, 7 and so on (ch % 3 == 1) and on for the rest.
				params.find("Pw")->value = ch % 3 != 1;
				// Readings of as many digits as these boards give.
				params.find("VMon")->set_scaled(params.find("V0Set")->scaled() * 0.999);
				// IMon is only set where the channel has that parameter.
				if (cratesim::Param *imon = params.find("IMon"))
					imon->set_scaled(params.find("I0Set")->scaled() * 0.987);
			}
			// Channel 1 of each board shows an alarm.
			channelParam(crate, slot, 1, "Status").value = cratesim::channel_status::over_current;
		}
		boardOf(crate, kR4620Slot).params.find("BdStatus")->value = cratesim::board_status::over_temperature;
		boardOf(crate, kR2043Slot).channels[2].name = "LV 12 V";
	});
	for (const char *window : {"frmR4620", "frmR4620E", "frmR2043"}) {
		BoardPanel *panel = open(QString::fromLatin1(window));
		tick(panel);
		QVERIFY(messages().empty());
		panel_fixture::screenshot(panel, QString::fromLatin1(window));
		// The R4620 windows get a second picture of their second tab page.
		if (panel->TabStrip1) {
			panel->TabStrip1->setCurrentIndex(1);
			panel_fixture::screenshot(panel, QString::fromLatin1(window) + QStringLiteral("-page2"));
		}
	}
}

int main(int argc, char *argv[])
{
	// runWindowTests runs this class's test slots as the program.
	return panel_fixture::runWindowTests<PanelsR4620R2043Test>(argc, argv);
}

#include "PanelsR4620R2043Test.moc"
