// The main window, the connect dialog, the splash and the About box, driven
// as the operator drives them, against an emulated crate reached through the
// real control. Set VOLTARYX_SCREENSHOTS to a folder to get pictures of the
// windows.
#include "CapturedStderr.h"
#include "PanelFixture.h"
#include "damaged_registries.h"

#include "forms/MsgBox.h"
#include "forms/Settings.h"
#include "main/Main.h"
#include "main/StartUp.h"
#include "main/frmAbout.h"
#include "main/frmLogin.h"
#include "main/frmSplash.h"
#include "panels/frmR4810.h"
#include "plots/frmGraph.h"

#include <automation/automation.h>
#include <automation/registry.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

using namespace voltaryx;
using namespace voltaryx::main;

namespace {

// Each test gets a new emulated crate started inside a loopback range and a new main window built
// from the program's window classes. Both are made in init and torn down in cleanup, which logs
// out of any live session first. A hook set in init records every message the program raises in
// messages_, so tests check how many there were and what they said. A connect goes through
// inDialog, which queues its step before clicking "&Connect" so the step runs while the dialog is
// open. Polls run by calling Timer1_Timer directly, and the crate is changed between ticks through
// the emulator's edit and fault calls.
constexpr char kUser[] = "physicist";
// The emulator is given this password in startCrate; fillDialog types it for a good login, and the
// failure tests type "wrong" instead.
constexpr char kPassword[] = "mainwin-test";
// The emulator picks its address inside this range, so tests read it back into address_ and never
// assume a fixed one.
constexpr char kRange[] = "127.0.10.0/24";

// Removes one key of the program's section from the user-scope INI store and syncs it to disk, so
// the next reader sees it gone; init uses it so every test starts as a first connect.
void removeSetting(const char *key)
{
	QSettings store(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kSettingsApp));
	store.remove(QString::fromLatin1(kSettingsSection) + u'/' + QString::fromLatin1(key));
	store.sync();
}

// Reads through the program's own GetSetting, so the test sees exactly what the program would read
// back; an empty result means nothing is stored.
QString storedAddress()
{
	return forms::GetSetting(QString::fromLatin1(kSettingsApp), QString::fromLatin1(kSettingsSection),
	                         QString::fromLatin1(frmLogin::kAddressKey));
}

// Collects the object names of the lamp and switch widgets under the window whose value is on;
// comparing sets of names makes the order of the widgets irrelevant.
std::set<QString> lampsOn(const Main &main)
{
	std::set<QString> on;
	for (const widgets::LampSwitch *control : main.findChildren<widgets::LampSwitch *>()) {
		if (control->value())
			on.insert(control->objectName());
	}
	return on;
}

// The crate refuses the next request of `command`.
cratesim::Fault refusal(const char *command)
{
	// Only the next matching request fails, so unreadableCrateClosesTheSession can succeed with
	// its second OK.
	return cratesim::reply_with(command, 105, "Refused");
}

// A stand-in board panel for the slot-button dispatch.
class TestPanel : public forms::Form
{
public:
	// Counts constructions across the whole process, so slotButtonRaisesAnOpenPanel zeroes it
	// before connecting and then counts only its own panels.
	static inline int created = 0;
	TestPanel() { ++created; }
};

// The program's model codes with one class, frmR4810, made as a TestPanel.
WindowClasses testPanelClasses()
{
	// Every model code keeps the panel class name the program gives it, so the code-to-class
	// mapping is unchanged; only the frmR4810 class is given a factory here, which builds a
	// TestPanel.
	const WindowClasses program = programWindowClasses();
	WindowClasses classes;
	for (const QString &code : program.modelCodes())
		classes.addModel(code, program.panelClassOf(code));
	classes.addClass(QStringLiteral("frmR4810"), [](forms::PowerSupply &) { return new TestPanel; });
	return classes;
}

// The main window among the loaded windows, or nullptr.
Main *loadedMain()
{
	// The splash builds the main window itself, so tests that start from the splash find it here
	// instead of holding it in main_.
	for (forms::Form *form : forms::Form::loadedForms()) {
		if (auto *main = qobject_cast<Main *>(form))
			return main;
	}
	return nullptr;
}

} // namespace

// A Qt Test object: each private slot is one test, init and cleanup run around every one of them,
// and a slot ending in _data supplies the rows its namesake runs once per row.
class MainWindowTest : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	void pollShowsEverySlot_data();
	void pollShowsEverySlot();
	void pollWithNoSlotsLeavesButtons();
	void frontPanelWords_data();
	void frontPanelWords();
	void frontPanelEachBit();
	void disconnectResetsEverything();
	void connectShowsOnlyTheCrateSlots();
	void pollFailureStopsThePoll();
	void slotButtonRaisesAnOpenPanel();
	void slotButtonOpensItsPanel_data();
	void slotButtonOpensItsPanel();
	void graphOpensANewWindowEveryClick();

	void addressCheck_data();
	void addressCheck();
	void loginFailedThenRetry();
	void cancelAfterFailureLeavesMenus();
	void addressIsRememberedAfterConnect();
	void unreadableCrateClosesTheSession();
	void unwritableStoreLeavesTheConnection_data();
	void unwritableStoreLeavesTheConnection();

	void splashHandsOverOnce_data();
	void splashHandsOverOnce();
	void splashTimerHandsOver();
	void aboutShowsTheVersion_data();
	void aboutShowsTheVersion();
	void startWithoutAUsableRegistry_data();
	void startWithoutAUsableRegistry();

private:
	// Replaces the running emulator with one serving `crate`, and stores the address it chose in
	// address_.
	void startCrate(cratesim::Crate crate);
	// Opens the connect dialog through "&Connect", runs `step` in it, and
	// cancels the dialog if it is still open afterwards.
	void inDialog(const std::function<void(frmLogin &)> &step);
	// Fills user name, password and the four octet fields; octets missing from `address` are left
	// empty.
	void fillDialog(frmLogin &dialog, const QString &address, const QString &password);
	// Connects with the right password and fails the test unless the connect succeeds with no
	// message.
	void connectToCrate();
	// A connection counts as up while "&Disconnect" is enabled; cleanup uses this to decide
	// whether to log out.
	bool connected() const { return main_ && main_->mDisconnect->isEnabled(); }

	// Owns the emulator; resetting it destroys the emulator, which cleanup does after the window
	// is gone.
	std::unique_ptr<cratesim::Emulator> crate_;
	QString address_;
	// A QPointer becomes null when the window is destroyed, so connected() and cleanup stay valid
	// even if a test deleted it.
	QPointer<Main> main_;
	// Each message the program raised since init, in order; an empty vector means the operator
	// would have seen no box.
	std::vector<forms::Message> messages_;
};

void MainWindowTest::startCrate(cratesim::Crate crate)
{
	// The old emulator is destroyed before the new one is made, so only one runs at a time.
	crate_.reset();
	crate_ = std::make_unique<cratesim::Emulator>(std::move(crate), cratesim::Credentials{kUser, kPassword});
	crate_->start_in_range(kRange);
	address_ = QString::fromStdString(crate_->address());
}

void MainWindowTest::init()
{
	messages_.clear();
	// The hook captures this; cleanup clears it so no later test writes into a destroyed object.
	forms::setMessageHook([this](const forms::Message &message) { messages_.push_back(message); });
	startCrate(cratesim::builtin_crate());
	// With no stored address the connect dialog offers the default, which
	// addressIsRememberedAfterConnect checks.
	removeSetting(frmLogin::kAddressKey);
	main_ = new Main(programWindowClasses());
	main_->Show();
}

void MainWindowTest::cleanup()
{
	// A live session is closed through the menu before the window goes, so the crate gets its
	// logout.
	if (connected())
		main_->mDisconnect_Click();
	// Deleting through data() is harmless when the pointer is already null.
	delete main_.data();
	// Panels, graphs and other windows the test opened are deleted too, so none carries over into
	// the next test.
	for (forms::Form *form : forms::Form::loadedForms())
		delete form;
	crate_.reset();
	forms::setMessageHook({});
}

void MainWindowTest::inDialog(const std::function<void(frmLogin &)> &step)
{
	// Queued before the click, so the step runs from the event loop the dialog waits in;
	// mConnect_Click therefore returns only after the dialog has closed.
	QTimer::singleShot(0, main_, [this, step] {
		frmLogin *dialog = main_->loginDialog();
		QVERIFY(dialog != nullptr);
		step(*dialog);
		// A step that leaves the dialog open, such as a rejected address, is cancelled here so
		// mConnect_Click can return.
		if (dialog->isVisible())
			dialog->cmdCancel_Click();
	});
	main_->mConnect_Click();
}

void MainWindowTest::fillDialog(frmLogin &dialog, const QString &address, const QString &password)
{
	dialog.txtUserName->setText(QString::fromLatin1(kUser));
	dialog.txtPassword->setText(password);
	const QStringList octets = address.split(u'.');
	for (int i = 0; i < 4; ++i)
		dialog.eIP[i]->setText(i < octets.size() ? octets[i] : QString());
}

void MainWindowTest::connectToCrate()
{
	inDialog([this](frmLogin &dialog) {
		fillDialog(dialog, address_, QString::fromLatin1(kPassword));
		dialog.cmdOK_Click();
	});
	// Checked after mConnect_Click returns, by which point the dialog has closed.
	QVERIFY(connected());
	// Because of this check, tests that expect a message cannot use connectToCrate.
	QVERIFY(messages_.empty());
}

// ---- Main window and crate poll ----

void MainWindowTest::pollShowsEverySlot_data()
{
	QTest::addColumn<int>("slot");
	QTest::addColumn<QString>("caption");
	// Whether the button stays clickable after the first tick.
	QTest::addColumn<bool>("enabled");
	// The built-in crate: R4810 in 0, R4311 in 1, R4620 in 2, R4620E in 4,
	// R2043 in 5, the unknown R2044 in 7.
	QTest::newRow("R4810") << 0 << "Slot 0 - R4810" << true;
	QTest::newRow("R4620") << 2 << "Slot 2 - R4620" << true;
	QTest::newRow("R4620E") << 4 << "Slot 4 - R4620E" << true;
	// The caption of an empty slot ends in a space, and the comparison is exact.
	QTest::newRow("empty") << 3 << "Slot 3 - Empty " << false;
	// An unknown model code is still named on the button, but the button stays disabled.
	QTest::newRow("unknown code") << 7 << "Slot 7 - R2044" << false;
	QTest::newRow("last empty slot") << 15 << "Slot 15 - Empty " << false;
}

void MainWindowTest::pollShowsEverySlot()
{
	QFETCH(int, slot);
	QFETCH(QString, caption);
	QFETCH(bool, enabled);
	connectToCrate();
	QPushButton *button = main_->bSlot[slot];
	// Shown by the connect, disabled until the first tick.
	QVERIFY(!button->isHidden());
	QVERIFY(!button->isEnabled());
	QCOMPARE(button->text(), QStringLiteral("Slot %1").arg(slot));
	// The connect starts the poll timer, yet the test drives the tick itself.
	QVERIFY(main_->Timer1.isActive());

	// Called directly so the poll runs now and finishes before the checks below.
	main_->Timer1_Timer();
	QCOMPARE(button->text(), caption);
	QCOMPARE(button->isEnabled(), enabled);
	QVERIFY(!button->isHidden());
	// The model label and the firmware release come from the built-in crate, the same for every
	// row.
	QCOMPARE(main_->lblSysModel->text(), QStringLiteral("Mf4410"));
	QVERIFY(!main_->lblSysModel->isHidden());
	QCOMPARE(main_->lblFWRel->text(), QStringLiteral("FW Rel. 2.05"));
	// Only the row for slot 0 takes the picture.
	if (slot == 0)
		panel_fixture::screenshot(main_, "main-connected");
}

void MainWindowTest::pollWithNoSlotsLeavesButtons()
{
	connectToCrate();
	main_->Timer1_Timer();
	// After the first tick the crate reports no slots, and output bit 3 is set (0x0008 is 1 << 3),
	// which lights ledChOn.
	crate_->edit([](cratesim::Crate &crate) {
		crate.slots.clear();
		crate.mainframe.front_panel_out = 0x0008;
	});
	// The second tick still reads the front panel, but it leaves the slot buttons as the first
	// tick set them and raises no message.
	main_->Timer1_Timer();
	QVERIFY(messages_.empty());
	QCOMPARE(main_->bSlot[0]->text(), QStringLiteral("Slot 0 - R4810"));
	QVERIFY(main_->bSlot[0]->isEnabled());
	QVERIFY(main_->ledChOn->value());
}

void MainWindowTest::frontPanelWords_data()
{
	QTest::addColumn<int>("in");
	QTest::addColumn<int>("out");
	QTest::addColumn<QStringList>("on");
	// Input bit 6 is set (64 is 1 << 6), which turns the NIM/TTL switch off and lights no input
	// lamp.
	QTest::newRow("in 64: NIM, inputs off") << 64 << 0 << QStringList{};
	QTest::newRow("in 0: TTL") << 0 << 0 << QStringList{"swNIMTTL"};
	// 0x3F sets bits 0 to 5, one per input lamp, and clears bit 6, so the switch is on as well.
	QTest::newRow("in 0x3F: every input")
	    << 0x3F << 0 << QStringList{"swNIMTTL", "ledVSel", "ledISel", "ledKill", "ledIlock", "ledRemEna", "ledLocEna"};
	// 0xC1 sets bits 0, 6 and 7: bit 0 lights ledVSel, bit 6 turns the switch off, and bit 7
	// drives no control.
	QTest::newRow("in 0xC1: bit 7 not shown") << 0xC1 << 0 << QStringList{"ledVSel"};
	// 0x0700 sets output bits 8, 9 and 10, the three fault and check lamps.
	QTest::newRow("out 0x0700") << 64 << 0x0700 << QStringList{"ledFanFail", "ledTemp", "ledChkPass"};
	// Output bits 4 to 7 drive nothing.
	QTest::newRow("out 0x00F0: nothing") << 64 << 0x00F0 << QStringList{};
	// Bits 0 to 3 light the four channel lamps; bits 11 to 15 drive nothing.
	QTest::newRow("out 0xF80F") << 64 << 0xF80F << QStringList{"ledOVC", "ledUNV", "ledOVV", "ledChOn"};
}

void MainWindowTest::frontPanelWords()
{
	QFETCH(int, in);
	QFETCH(int, out);
	QFETCH(QStringList, on);
	// Edited before connecting, so the first tick already reads these words.
	crate_->edit([&](cratesim::Crate &crate) {
		crate.mainframe.front_panel_in = static_cast<std::uint16_t>(in);
		crate.mainframe.front_panel_out = static_cast<std::uint16_t>(out);
	});
	connectToCrate();
	main_->Timer1_Timer();
	QCOMPARE(lampsOn(*main_), (std::set<QString>(on.begin(), on.end())));
}

void MainWindowTest::frontPanelEachBit()
{
	// The lamps and the switch with the bit of the crate's word that drives them.
	struct Control {
		// A pointer to the Main member, so one table both names the widget and reaches it.
		widgets::LampSwitch *Main::*member;
		const char *name;
		bool in; // of FrontPanIn, else FrontPanOut
		int bit;
	};
	const Control controls[] = {
	    {&Main::ledVSel, "ledVSel", true, 0},     {&Main::ledISel, "ledISel", true, 1},
	    {&Main::ledKill, "ledKill", true, 2},     {&Main::ledIlock, "ledIlock", true, 3},
	    {&Main::ledRemEna, "ledRemEna", true, 4}, {&Main::ledLocEna, "ledLocEna", true, 5},
	    {&Main::swNIMTTL, "swNIMTTL", true, 6},   {&Main::ledOVC, "ledOVC", false, 0},
	    {&Main::ledUNV, "ledUNV", false, 1},      {&Main::ledOVV, "ledOVV", false, 2},
	    {&Main::ledChOn, "ledChOn", false, 3},    {&Main::ledFanFail, "ledFanFail", false, 8},
	    {&Main::ledTemp, "ledTemp", false, 9},    {&Main::ledChkPass, "ledChkPass", false, 10},
	};
	connectToCrate();
	// Proves that each member carries the object name lampsOn reports, so comparing by name is the
	// same as comparing the widgets.
	for (const Control &control : controls)
		QCOMPARE((main_.data()->*control.member)->objectName(), QString::fromLatin1(control.name));

	// One bit at a time: the switch is on while bit 6 of FrontPanIn is 0.
	for (const bool in : {true, false}) {
		// FrontPanIn is walked over 8 bits and FrontPanOut over 16, which includes bits that drive
		// nothing.
		for (int bit = 0; bit < (in ? 8 : 16); ++bit) {
			const auto word = static_cast<std::uint16_t>(1u << bit);
			crate_->edit([&](cratesim::Crate &crate) {
				// While the output word is walked, the input word is held at 64, so the switch is
				// off and no input lamp is lit.
				crate.mainframe.front_panel_in = in ? word : 64;
				crate.mainframe.front_panel_out = in ? 0 : word;
			});
			main_->Timer1_Timer();
			std::set<QString> expected;
			// The switch is inverted: it is on for every input bit except bit 6.
			if (in && bit != 6)
				expected.insert(QStringLiteral("swNIMTTL"));
			for (const Control &control : controls) {
				// The switch is already handled above, so the table's bit 6 entry is skipped here.
				if (control.in == in && control.bit == bit && control.member != &Main::swNIMTTL)
					expected.insert(QString::fromLatin1(control.name));
			}
			QCOMPARE(lampsOn(*main_), expected);
		}
	}
	QVERIFY(messages_.empty());
}

void MainWindowTest::disconnectResetsEverything()
{
	crate_->edit([](cratesim::Crate &crate) {
		// 0x3F lights six input lamps and leaves the switch on; 0x070F lights seven output lamps;
		// with ledTrip that makes 15 lit controls.
		crate.mainframe.front_panel_in = 0x3F;
		crate.mainframe.front_panel_out = 0x070F;
	});
	connectToCrate();
	main_->Timer1_Timer();
	main_->ledTrip->setValue(true); // never driven by the poll, cleared all the same
	QVERIFY(lampsOn(*main_).size() > 10);

	main_->mDisconnect_Click();
	QVERIFY(messages_.empty());
	QVERIFY(lampsOn(*main_).empty());
	QVERIFY(main_->lblFWRel->text().isEmpty());
	QVERIFY(main_->lblSysModel->isHidden());
	for (QPushButton *button : main_->bSlot) {
		QVERIFY(button->isHidden());
		QVERIFY(!button->isEnabled());
	}
	QVERIFY(!main_->Timer1.isActive());
	QVERIFY(main_->mConnect->isEnabled());
	QVERIFY(!main_->mDisconnect->isEnabled());
	QVERIFY(main_->mExit->isEnabled());
	QVERIFY(!main_->mGraph->isEnabled());
	// A zero timeout only checks that a request has already been recorded.
	QVERIFY(crate_->wait_for_requests(1, std::chrono::milliseconds(0)));
	const cratesim::Bytes last = crate_->requests().back();
	// The last request the crate saw begins with LOGOUT, so the disconnect ends the session on the
	// crate.
	QCOMPARE(std::string(last.begin(), last.begin() + 6), std::string("LOGOUT"));
}

void MainWindowTest::connectShowsOnlyTheCrateSlots()
{
	cratesim::Crate small = cratesim::builtin_crate();
	// Slots 12 to 15 are removed, leaving a crate of 12 slots.
	small.slots.resize(12);
	startCrate(small);
	connectToCrate();
	main_->Timer1_Timer();
	for (int i = 0; i < Main::kSlotCount; ++i)
		QCOMPARE(main_->bSlot[i]->isHidden(), i >= 12);
	// A hidden button is not captioned by the poll and keeps its bare number.
	QCOMPARE(main_->bSlot[12]->text(), QStringLiteral("Slot 12"));
}

void MainWindowTest::pollFailureStopsThePoll()
{
	connectToCrate();
	// The output-word read is the one refused, so this tick fails partway through.
	crate_->add_fault(refusal("GETFPOUT"));
	main_->Timer1_Timer();
	QCOMPARE(messages_.size(), std::size_t{1});
	// In the operator's words: what failed and what to do, no dispatch ids.
	QVERIFY(messages_[0].prompt.startsWith(QStringLiteral("Reading the front-panel outputs failed.")));
	QVERIFY(messages_[0].prompt.contains(QStringLiteral("Disconnect")));
	QVERIFY(!messages_[0].prompt.contains(QStringLiteral("dispatch")));
	// After the failure the poll is stopped, so the box does not come back at every tick.
	QVERIFY(!main_->Timer1.isActive());
	QVERIFY(main_->isVisible());
	// The program goes on: the operator can still disconnect.
	main_->mDisconnect_Click();
	// The disconnect raises no further message, even though the poll failed.
	QCOMPARE(messages_.size(), std::size_t{1});
	QVERIFY(main_->mConnect->isEnabled());
}

void MainWindowTest::slotButtonRaisesAnOpenPanel()
{
	// Rebuilt with the TestPanel table, so the R4810 in slot 0 opens a TestPanel.
	delete main_.data();
	main_ = new Main(testPanelClasses());
	main_->Show();
	TestPanel::created = 0;
	connectToCrate();
	main_->Timer1_Timer();

	main_->bSlot_Click(0);
	main_->bSlot_Click(0);
	// The second click raises the panel the first one made, without building a new one.
	QCOMPARE(TestPanel::created, 1);
	forms::Form *panel = nullptr;
	for (forms::Form *form : forms::Form::loadedForms()) {
		// A board panel is tagged "Mon" followed by its slot number, which is how it is told apart
		// from other windows.
		if (form->tag() == QStringLiteral("Mon0"))
			panel = form;
	}
	QVERIFY(panel != nullptr);
	QCOMPARE(panel->windowTitle(), QStringLiteral("R4810 - Channels monitor - Slot 0"));

	// A board without a panel class yet (R4311) and an empty slot open nothing.
	main_->bSlot_Click(1);
	main_->bSlot_Click(3);
	QCOMPARE(TestPanel::created, 1);
	QVERIFY(messages_.empty());
}

void MainWindowTest::slotButtonOpensItsPanel_data()
{
	QTest::addColumn<QString>("code");
	QTest::addColumn<QString>("window");
	// All nine codes share the one panel class frmR4810.
	for (const char *code : {"R4810", "R4811", "R4812", "R4813", "R4814", "R4815", "R4816", "R4817", "R4818"})
		QTest::newRow(code) << QString::fromLatin1(code) << "frmR4810";
	QTest::newRow("R4620") << "R4620"
	                       << "frmR4620";
	QTest::newRow("R4620E") << "R4620E"
	                        << "frmR4620E";
	QTest::newRow("R2043") << "R2043"
	                       << "frmR2043";
}

void MainWindowTest::slotButtonOpensItsPanel()
{
	QFETCH(QString, code);
	QFETCH(QString, window);
	// Slot 0 of the built-in crate is given the row's board before the connect, so the first tick
	// sees it.
	crate_->insert_board(0, cratesim::make_board(code.toStdString()));
	connectToCrate();
	main_->Timer1_Timer();
	main_->bSlot_Click(0);
	panels::BoardPanel *panel = nullptr;
	for (forms::Form *form : forms::Form::loadedForms()) {
		if (form->tag() == QStringLiteral("Mon0"))
			panel = qobject_cast<panels::BoardPanel *>(form);
	}
	QVERIFY(panel != nullptr);
	// Qt reports the class name with its namespace, so the expected name has the prefix added.
	QCOMPARE(QString::fromLatin1(panel->metaObject()->className()), QStringLiteral("voltaryx::panels::") + window);
	QCOMPARE(panel->windowTitle(), code + QStringLiteral(" - Channels monitor - Slot 0"));
	// One monitor tick is run directly; for the frmR4810 class the name of channel 11 must be
	// filled in after it.
	panel->ChMon_Timer();
	if (auto *r4810 = qobject_cast<panels::frmR4810 *>(panel))
		QCOMPARE(r4810->txtChName[11]->text(), QStringLiteral("CH11"));
	QVERIFY(messages_.empty());
}

void MainWindowTest::graphOpensANewWindowEveryClick()
{
	connectToCrate();
	main_->mGraph_Click();
	// A second click adds a second window rather than raising the first one.
	main_->mGraph_Click();
	std::set<forms::Form *> graphs;
	for (forms::Form *form : forms::Form::loadedForms()) {
		if (qobject_cast<plots::frmGraph *>(form) && form->isVisible())
			graphs.insert(form);
	}
	QCOMPARE(graphs.size(), std::size_t{2});
	for (forms::Form *graph : graphs)
		QCOMPARE(graph->windowTitle(), QStringLiteral("Graphical representation"));
}

// ---- Connect dialog ----

void MainWindowTest::addressCheck_data()
{
	QTest::addColumn<int>("octet");
	QTest::addColumn<QString>("text");
	QTest::addColumn<bool>("valid");
	QTest::newRow("the crate, with a 0") << 3 << QString() << true;
	QTest::newRow("255") << 3 << "255" << false;
	QTest::newRow("255 first") << 0 << "255" << false;
	QTest::newRow("empty") << 1 << "" << false;
	// After the rejection the field must read empty rather than show these characters.
	QTest::newRow("prompt only") << 2 << "___" << false;
}

void MainWindowTest::addressCheck()
{
	QFETCH(int, octet);
	QFETCH(QString, text);
	QFETCH(bool, valid);
	crate_->clear_requests();
	inDialog([&](frmLogin &dialog) {
		fillDialog(dialog, address_, QString::fromLatin1(kPassword));
		if (valid)
			QCOMPARE(dialog.eIP[1]->text(), QStringLiteral("0"));
		else
			dialog.eIP[octet]->setText(text);
		// With a bad octet the click leaves the dialog open, and inDialog cancels it afterwards.
		dialog.cmdOK_Click();
		if (!valid) {
			QVERIFY(dialog.isVisible());
			// The rejected field keeps what was typed, except that "___" reads back as empty.
			QCOMPARE(dialog.eIP[octet]->text(), text == QStringLiteral("___") ? QString() : text);
		}
	});
	QCOMPARE(connected(), valid);
	if (valid) {
		QVERIFY(messages_.empty());
	} else {
		QCOMPARE(messages_.size(), std::size_t{1});
		QCOMPARE(messages_[0].prompt, QStringLiteral("IP Address not valid."));
		QCOMPARE(messages_[0].title, QStringLiteral("IP Address"));
		QVERIFY(crate_->requests().empty());
		QVERIFY(storedAddress().isEmpty());
	}
}

void MainWindowTest::loginFailedThenRetry()
{
	inDialog([&](frmLogin &dialog) {
		fillDialog(dialog, address_, QStringLiteral("wrong"));
		panel_fixture::screenshot(&dialog, "connect-dialog");
		dialog.cmdOK_Click();
		QCOMPARE(messages_.size(), std::size_t{1});
		QCOMPARE(messages_[0].prompt, QStringLiteral("Login failed."));
		QCOMPARE(messages_[0].title, QStringLiteral("Connect ..."));
		QVERIFY(dialog.isVisible());
		// After a failed login the user name is selected, ready to be typed over.
		QCOMPARE(dialog.txtUserName->selectedText(), QString::fromLatin1(kUser));
		QVERIFY(storedAddress().isEmpty());
		// A failed login leaves the window disconnected while the dialog stays open for another
		// try.
		QVERIFY(!main_->mDisconnect->isEnabled());

		dialog.txtPassword->setText(QString::fromLatin1(kPassword));
		dialog.cmdOK_Click();
		// A good retry closes the dialog.
		QVERIFY(!dialog.isVisible());
	});
	QVERIFY(connected());
	// The only message is still the one from the first, failed attempt.
	QCOMPARE(messages_.size(), std::size_t{1});
	// The address is stored only after a successful login, not after the failed one.
	QCOMPARE(storedAddress(), address_);
}

void MainWindowTest::cancelAfterFailureLeavesMenus()
{
	inDialog([&](frmLogin &dialog) {
		fillDialog(dialog, address_, QStringLiteral("wrong"));
		dialog.cmdOK_Click();
		// Cancelling right after a failure must leave the window as it was before "&Connect".
		dialog.cmdCancel_Click();
		QVERIFY(!dialog.isVisible());
	});
	QVERIFY(main_->mConnect->isEnabled());
	QVERIFY(!main_->mDisconnect->isEnabled());
	QVERIFY(!main_->mGraph->isEnabled());
	QVERIFY(!main_->Timer1.isActive());
	QVERIFY(main_->bSlot[0]->isHidden());
}

void MainWindowTest::addressIsRememberedAfterConnect()
{
	// The first connect after installation offers the default address.
	inDialog([](frmLogin &dialog) {
		QCOMPARE(dialog.windowTitle(), QStringLiteral("Connect to ..."));
		QCOMPARE(dialog.txtPassword->text(), QString());
		QCOMPARE(dialog.txtPassword->echoMode(), QLineEdit::Password);
		// The default address is split into octets the same way fillDialog splits it.
		const QStringList fallback = QString::fromLatin1(frmLogin::kDefaultAddress).split(u'.');
		for (int i = 0; i < 4; ++i)
			QCOMPARE(dialog.eIP[i]->text(), fallback[i]);
		// Tab runs user name, password, the four octets, OK, Cancel.
		const std::vector<QWidget *> order = {dialog.txtUserName, dialog.txtPassword, dialog.eIP[0], dialog.eIP[1],
		                                      dialog.eIP[2],      dialog.eIP[3],      dialog.cmdOK,  dialog.cmdCancel};
		std::vector<QWidget *> tabbed;
		QWidget *at = dialog.txtUserName;
		// The focus chain loops back on itself, so the walk stops after 64 steps or once it has as
		// many tab stops as expected; widgets without tab focus are skipped.
		for (int step = 0; step < 64 && tabbed.size() < order.size(); ++step, at = at->nextInFocusChain()) {
			if (at->focusPolicy() & Qt::TabFocus)
				tabbed.push_back(at);
		}
		QVERIFY(tabbed == order);
	});
	connectToCrate();
	QCOMPARE(storedAddress(), address_);
	// No key in the whole store contains "assword", which matches both Password and password, so
	// the password is never saved.
	QVERIFY(!QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kSettingsApp))
	             .allKeys()
	             .join(u' ')
	             .contains(QStringLiteral("assword")));

	// The same dialog after a disconnect keeps what was typed.
	main_->mDisconnect_Click();
	// The dialog is kept by the window between connects, so everything typed, the password
	// included, is still there.
	inDialog([this](frmLogin &dialog) {
		QCOMPARE(dialog.txtUserName->text(), QString::fromLatin1(kUser));
		QCOMPARE(dialog.txtPassword->text(), QString::fromLatin1(kPassword));
		QCOMPARE(dialog.eIP[3]->text(), address_.split(u'.')[3]);
	});

	// The next start of the program offers the stored address.
	delete main_.data();
	// A new window reads the stored address but starts with an empty password.
	main_ = new Main(programWindowClasses());
	main_->Show();
	inDialog([this](frmLogin &dialog) {
		QCOMPARE(dialog.txtPassword->text(), QString());
		for (int i = 0; i < 4; ++i)
			QCOMPARE(dialog.eIP[i]->text(), address_.split(u'.')[i]);
	});
}

void MainWindowTest::unreadableCrateClosesTheSession()
{
	// Only the crate-map read after login is refused, so the login succeeds and the failure comes
	// right after it.
	crate_->add_fault(refusal("GETCRATEMAP"));
	inDialog([&](frmLogin &dialog) {
		fillDialog(dialog, address_, QString::fromLatin1(kPassword));
		dialog.cmdOK_Click();
		QCOMPARE(messages_.size(), std::size_t{1});
		QVERIFY(messages_[0].prompt.contains(QStringLiteral("reading the crate map failed")));
		QVERIFY(!messages_[0].prompt.contains(QStringLiteral("dispatch")));
		QVERIFY(dialog.isVisible());
		// The failure leaves the window as if the connect had not happened: no slots are shown and
		// no poll runs.
		QVERIFY(main_->bSlot[0]->isHidden());
		QVERIFY(!main_->Timer1.isActive());
		// Closed again, so a second try connects.
		dialog.cmdOK_Click();
		QVERIFY(!dialog.isVisible());
	});
	QVERIFY(connected());
	QCOMPARE(messages_.size(), std::size_t{1});
}

void MainWindowTest::unwritableStoreLeavesTheConnection_data()
{
	QTest::addColumn<QString>("folder");
	QTest::addColumn<QString>("why");
	// A folder where the settings lock file goes, so the lock cannot be taken.
	QTest::newRow("a folder as the lock") << "Tolm.ini.lock"
	                                      << "Tolm.ini.lock of the settings was not free";
	// A folder where the settings file goes, so it cannot be written.
	QTest::newRow("a folder as the settings file") << "Tolm.ini"
	                                               << "Tolm.ini cannot be written";
}

// The address cannot be stored: the connect goes on as if it had been, and
// standard error tells it once, not at every connect.
void MainWindowTest::unwritableStoreLeavesTheConnection()
{
	QFETCH(QString, folder);
	QFETCH(QString, why);
	// The path of the INI file that QSettings would write for the program.
	const QString ini =
	    QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kSettingsApp)).fileName();
	// A folder in the store's place for this test, the settings put aside.
	const struct InPlace {
		QString file, folder;
		// Moves the real settings file aside and makes the folder in its place; the destructor
		// removes the folder and moves the file back, even when a check fails.
		InPlace(const QString &ini, const QString &name) : file(ini), folder(QFileInfo(ini).dir().filePath(name))
		{
			QFile::rename(file, file + QStringLiteral(".aside"));
			QDir().mkdir(folder);
		}
		~InPlace()
		{
			QDir().rmdir(folder);
			QFile::rename(file + QStringLiteral(".aside"), file);
		}
	} in_place(ini, folder);
	// Without the folder the row would prove nothing, so its creation is checked first.
	QVERIFY(QFileInfo(in_place.folder).isDir());

	const CapturedStderr log;
	QVERIFY(log.capturing());
	// Two connects in a row, so a second report would show up as a second line.
	for (int connect = 0; connect < 2; ++connect) {
		connectToCrate();
		QVERIFY(!main_->bSlot[0]->isHidden());
		QVERIFY(main_->Timer1.isActive());
		QCOMPARE(main_->lblSysModel->text(), QStringLiteral("Mf4410"));
		main_->mDisconnect_Click();
	}
	// Only lines with the program's prefix are counted, so other writes to standard error cannot
	// change the count.
	const QStringList lines = log.text().split(u'\n').filter(QRegularExpression(QStringLiteral("^Voltaryx: ")));
	QCOMPARE(lines.size(), 1);
	QVERIFY2(lines[0].startsWith(QStringLiteral("Voltaryx: Connect to ...: Saving the address %1 failed; the "
	                                            "connection stands (")
	                                 .arg(address_)),
	         qPrintable(lines[0]));
	// The line names the folder of the settings store, so the operator knows where to look.
	QVERIFY2(lines[0].contains(QFileInfo(ini).absolutePath()), qPrintable(lines[0]));
	QVERIFY2(lines[0].contains(why), qPrintable(lines[0]));
}

// ---- Splash and About ----

void MainWindowTest::splashHandsOverOnce_data()
{
	QTest::addColumn<QString>("first");
	QTest::addColumn<QString>("second");
	QTest::newRow("logo, then a label") << "imgLogo"
	                                    << "lblVersion";
	QTest::newRow("product name twice") << "lblProductName"
	                                    << "lblProductName";
	QTest::newRow("frame, then copyright") << "Frame1"
	                                       << "lblCopyright";
	QTest::newRow("a character key, then a click") << "key"
	                                               << "imgLogo";
}

void MainWindowTest::splashHandsOverOnce()
{
	QFETCH(QString, first);
	QFETCH(QString, second);
	// Deleted so the only main window afterwards is the one the splash makes.
	delete main_.data();
	QPointer<frmSplash> splash = new frmSplash(programWindowClasses());
	splash->Show();
	QVERIFY(QTest::qWaitForWindowExposed(splash));
	QCOMPARE(splash->lblVersion->text(), QStringLiteral("Release 1.3.3"));
	QCOMPARE(splash->lblProductName->text(), QStringLiteral("Voltaryx"));
	QVERIFY(!splash->lblCopyright->text().isEmpty());
	if (first == QStringLiteral("Frame1"))
		panel_fixture::screenshot(splash, "splash");

	// Neither a key that types nothing nor the margin round the frame dismisses it.
	QTest::keyClick(splash, Qt::Key_Shift);
	// The click at (2, 2) lands in the margin outside the frame.
	QTest::mouseClick(splash->client(), Qt::LeftButton, {}, QPoint(2, 2));
	QVERIFY(loadedMain() == nullptr);

	// Does nothing once the splash is gone; otherwise presses A or clicks the named widget, with
	// any unknown name falling back to the product-name label.
	auto act = [&](const QString &what) {
		if (!splash)
			return;
		if (what == QStringLiteral("key")) {
			QTest::keyClick(splash, Qt::Key_A);
			return;
		}
		QWidget *target = what == QStringLiteral("Frame1")         ? static_cast<QWidget *>(splash->Frame1)
		                  : what == QStringLiteral("imgLogo")      ? splash->imgLogo
		                  : what == QStringLiteral("lblVersion")   ? splash->lblVersion
		                  : what == QStringLiteral("lblCopyright") ? splash->lblCopyright
		                                                           : splash->lblProductName;
		QTest::mouseClick(target, Qt::LeftButton);
	};
	act(first);
	// Taken into main_ so that cleanup deletes the window the splash made.
	main_ = loadedMain();
	QVERIFY(main_ != nullptr);
	QVERIFY(main_->isVisible());
	act(second);
	// The splash is removed by deferred deletion, so queued deletes are run before the QPointer is
	// checked.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	QVERIFY(splash.isNull());
	QCOMPARE(loadedMain(), main_.data());
	int mains = 0;
	for (forms::Form *form : forms::Form::loadedForms())
		mains += qobject_cast<Main *>(form) != nullptr;
	QCOMPARE(mains, 1);
}

void MainWindowTest::splashTimerHandsOver()
{
	delete main_.data();
	QPointer<frmSplash> splash = new frmSplash(programWindowClasses());
	splash->Show();
	QVERIFY(splash->Timer1.isActive());
	// 2500 ms is the splash's own delay; the waits below allow well beyond it.
	QCOMPARE(splash->Timer1.interval(), 2500);
	QTRY_VERIFY_WITH_TIMEOUT(loadedMain() != nullptr, 10000);
	main_ = loadedMain();
	QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 2000);
}

void MainWindowTest::aboutShowsTheVersion_data()
{
	QTest::addColumn<int>("key");
	QTest::newRow("Enter") << int(Qt::Key_Return);
	QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void MainWindowTest::aboutShowsTheVersion()
{
	QFETCH(int, key);
	// Opened twice through "&About...", closed each time by the key.
	for (int opening = 0; opening < 2; ++opening) {
		bool checked = false;
		// Queued before the click, so the checks run while mAbout_Click is waiting on the box.
		QTimer::singleShot(0, main_, [&] {
			auto *about = main_->findChild<frmAbout *>();
			QVERIFY(about != nullptr);
			QVERIFY(QTest::qWaitForWindowExposed(about));
			QCOMPARE(about->windowTitle(), QStringLiteral("About Voltaryx"));
			QCOMPARE(about->lblTitle->text(), QStringLiteral("Voltaryx"));
			QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 1.3.3"));
			QCOMPARE(about->lblDescription->text(), QStringLiteral("Remote control of HV boards."));
			QVERIFY(!about->lblCopyright->text().isEmpty());
			QVERIFY(!about->Label1->text().isEmpty());
			if (opening == 0 && key == Qt::Key_Return)
				panel_fixture::screenshot(about, "about");
			checked = true;
			QTest::keyClick(about, static_cast<Qt::Key>(key));
			if (about->isVisible()) // a failed check above must not leave the box open
				about->close();
		});
		main_->mAbout_Click();
		QVERIFY(checked);
		// The box is deleted only later, so queued deletes are run before checking that no box is
		// left under the window.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QVERIFY(main_->findChild<frmAbout *>() == nullptr);
	}
}

// The text that a call writes to standard error.
template <typename Call>
std::string standardErrorOf(Call &&call)
{
	// Flushed first, so text already buffered is not written into the capture.
	std::fflush(stderr);
	char name[] = "/tmp/voltaryx-stderr-XXXXXX";
	// The capture file is unlinked right after it is opened, so it vanishes with its last
	// descriptor.
	const int capture = mkstemp(name);
	const int saved = dup(STDERR_FILENO);
	// If capture cannot start, the returned text fails the caller's check on the first line.
	if (capture < 0 || saved < 0)
		return "cannot capture standard error";
	unlink(name);
	dup2(capture, STDERR_FILENO);
	call();
	std::fflush(stderr);
	dup2(saved, STDERR_FILENO);
	close(saved);
	std::string text;
	char buffer[4096];
	for (off_t at = 0;;) {
		// pread reads from offset 0 regardless of where the writes left the file position, and
		// stops at end of file or on an error.
		const ssize_t n = pread(capture, buffer, sizeof buffer, at);
		if (n <= 0)
			break;
		text.append(buffer, static_cast<std::size_t>(n));
		at += n;
	}
	close(capture);
	return text;
}

void MainWindowTest::startWithoutAUsableRegistry_data()
{
	QTest::addColumn<int>("damage"); // a row of damaged_registries::cases(), -1 for none
	// The registry holds only its header, so the control's class is not registered at all.
	QTest::newRow("the class not registered") << -1;
	const auto cases = damaged_registries::cases();
	for (int i = 0; i < static_cast<int>(cases.size()); ++i)
		QTest::newRow(cases[static_cast<std::size_t>(i)].name) << i;
}

void MainWindowTest::startWithoutAUsableRegistry()
{
	QFETCH(int, damage);
	delete main_.data();
	// The process's own registry, with the control's registration, put back
	// at the end.
	const std::filesystem::path file = automation::registry::user_file_path();
	const std::filesystem::path kept = file.string() + ".kept";
	// The process's registry is moved aside, not copied, so each row starts from the file that row
	// writes.
	std::filesystem::rename(file, kept);
	struct PutBack {
		std::filesystem::path file, kept;
		~PutBack()
		{
			// remove_all clears whatever the row left at the path, file or folder, before the kept
			// registry is moved back.
			std::filesystem::remove_all(file);
			std::filesystem::rename(kept, file);
		}
	} putBack{file, kept};
	const auto cases = damaged_registries::cases();
	if (damage < 0)
		damaged_registries::write(file, "REGEDIT4\n\n");
	else
		cases[static_cast<std::size_t>(damage)].make(file);
	// Compared at the end to prove that the failed start left the damaged registry as it was.
	const std::string before = damaged_registries::state(file);

	QPointer<frmSplash> splash = new frmSplash(programWindowClasses());
	splash->Show();
	// The key dismisses the splash, which then tries to create the control, so the failure's
	// report is captured.
	const std::string logged = standardErrorOf([&] { QTest::keyClick(splash, Qt::Key_A); });
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	// The start is refused: the splash hands over no main window.
	QVERIFY(loadedMain() == nullptr);
	QCOMPARE(messages_.size(), std::size_t{1});
	const QString prompt = messages_.front().prompt;
	QCOMPARE(messages_.front().icon, forms::MsgIcon::Critical);
	QVERIFY2(prompt.startsWith(QStringLiteral("The power-supply control could not be created, so the crate cannot be "
	                                          "reached.\n\n")),
	         qPrintable(prompt));
	const std::string head =
	    "Voltaryx: The power-supply control could not be created, so the crate cannot be reached. (";
	// The report is exactly one line: it starts with the head and its only newline is the last
	// character.
	QVERIFY2(logged.rfind(head, 0) == 0 && logged.find('\n') == logged.size() - 1, logged.c_str());
	if (damage < 0) {
		// Once, in words.
		QCOMPARE(logged, head + "class {4D77E5D3-5896-11D4-BE09-0050DA3660D5} is not registered)\n");
		QVERIFY2(prompt.endsWith(QStringLiteral(
		             "Register TOLM_Tenvolt.so with regsvr (see the README) and start the program again.")),
		         qPrintable(prompt));
	} else {
		// regsvr would refuse the file: the box names it, and the line.
		const damaged_registries::Case &c = cases[static_cast<std::size_t>(damage)];
		// The file path, the case's words and, for cases with a line, the word "line" must appear
		// in both the box and the log.
		for (const std::string &part : {file.string(), c.words, std::string(c.line ? "line " : "")}) {
			QVERIFY2(prompt.contains(QString::fromStdString(part)), qPrintable(prompt));
			QVERIFY2(logged.find(part) != std::string::npos, logged.c_str());
		}
		if (c.line)
			QVERIFY2(prompt.contains(QStringLiteral("line %1:").arg(c.line)), qPrintable(prompt));
		// For a damaged file the box does not send the operator to regsvr.
		QVERIFY2(!prompt.contains(QStringLiteral("regsvr")), qPrintable(prompt));
		QVERIFY2(prompt.endsWith(QStringLiteral("Repair or remove that file and start the program again.")),
		         qPrintable(prompt));
	}
	// No internal REGDB_ code reaches the operator's log.
	QVERIFY(logged.find("REGDB_") == std::string::npos);
	QCOMPARE(damaged_registries::state(file), before);
}

// One temporary registry and settings store per test process, with the
// control registered in it.
int main(int argc, char *argv[])
{
	// The callback runs the program's own start-up on the application before any test runs.
	return panel_fixture::runWindowTests<MainWindowTest>(argc, argv, [](QApplication &app) { initProgram(app); });
}

#include "MainWindowTest.moc"
