#include "main/Main.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "main/VersionInfo.h"
#include "main/frmAbout.h"
#include "main/frmLogin.h"
#include "plots/Lib.h"
#include "plots/TaggedWindow.h"

#include <QCloseEvent>
#include <QMenuBar>

#include <algorithm>
#include <cstdint>

namespace voltaryx::main {
namespace {

using forms::twipsRect;
using widgets::LampSwitch;

// Geometry of the window (twips).
constexpr int kClientWidth = 7800;
constexpr int kClientHeight = 6240;
constexpr int kSlotLeft = 5520;
constexpr int kSlotTop = 120;
constexpr int kSlotPitch = 375;
constexpr int kSlotWidth = 2160;
constexpr int kSlotHeight = 345;

constexpr int kLamp = 300;    // side of a small lamp
constexpr int kBigLamp = 900; // side of the "Channel On" lamp
constexpr int kLabelHeight = 240;
constexpr int kColumn[] = {240, 1140, 2040}; // lamps of the three-lamp rows
constexpr int kAboveWidth = 900;             // a label above its lamp, centred on it
constexpr int kBesideWidth = 2400;           // a label at the right of its lamp
constexpr int kWordWidth = 480;              // a word at either side of the switch
constexpr int kRightLamp = 2940;             // the lamps at the right of their rows
constexpr int kBesideGap = 60;

// Rows of the front panel (the tops of their lamps), from the top.
constexpr int kRowA = 1260, kRowB = 1980, kSwitchRow = 2640, kRowC = 3420;
constexpr int kTempRow = 4020, kFanRow = 4440, kPowerRow = 4860;

// The crate's words that the front panel shows.
enum class Word { None, FrontPanIn, FrontPanOut };

struct FrontPanelWord {
	Word word;
	const char *property;
	const char *reading; // what the poll is doing, for the message if it fails
	unsigned mask;       // the width the word is taken as
};

// Read in this order, each once per poll.
constexpr FrontPanelWord kWords[] = {
    {Word::FrontPanIn, "FrontPanIn", "Reading the front-panel inputs", 0xFFu},      // unsigned 8-bit
    {Word::FrontPanOut, "FrontPanOut", "Reading the front-panel outputs", 0xFFFFu}, // 16-bit
};

// A lamp under its caption or beside it (at its right), or a switch between
// the words of its two states.
enum class Look { LampUnder, LampBeside, SwitchBetween };

// Where a control stands in the frame (twips) and how its caption goes with it.
struct Place {
	Look look;
	int left, top, width, height;
};

constexpr Place under(int left, int top)
{
	return {Look::LampUnder, left, top, kLamp, kLamp};
}

constexpr Place beside(int left, int top, int side = kLamp)
{
	return {Look::LampBeside, left, top, side, side};
}

constexpr Place between(int left, int top, int width)
{
	return {Look::SwitchBetween, left, top, width, kLamp};
}

// On when the bit is 1, or, for the NIM/TTL switch, when it is 0.
enum class Sense { OnWhenSet, OnWhenClear };

// One lamp or switch of the front panel; a lamp of no word is never switched on.
struct FrontPanelControl {
	LampSwitch *Main::*member;
	const char *name;    // the member's name, the control's object name
	const char *caption; // a switch's word at its left
	Place place;
	Word word = Word::None;
	int bit = 0;
	Sense sense = Sense::OnWhenSet;
	const char *right_caption = nullptr; // a switch's word at its right
};

// In the order they are built. From the top: OVC, UNV, Chk Pass with the
// large Channel On lamp at their right; Trip, OVV, Rst Flag; the NIM/TTL
// switch with Local Enable; VSel, ISel, Kill with Remote Enable; then
// Over/Under Temperature, Fan Failure (with Interlock) and Power Failure.
// MEMBER(ledOVC) gives the member and its name, which is the control's object name.
#define MEMBER(member) &Main::member, #member
constexpr FrontPanelControl kFrontPanel[] = {
    {MEMBER(ledOVC), "OVC", under(kColumn[0], kRowA), Word::FrontPanOut, 0},
    {MEMBER(ledUNV), "UNV", under(kColumn[1], kRowA), Word::FrontPanOut, 1},
    {MEMBER(ledChkPass), "Chk Pass", under(kColumn[2], kRowA), Word::FrontPanOut, 10},
    {MEMBER(ledChOn), "Channel On", beside(kRightLamp, kRowA - 240, kBigLamp), Word::FrontPanOut, 3},
    {MEMBER(ledTrip), "Trip", under(kColumn[0], kRowB)},
    {MEMBER(ledOVV), "OVV", under(kColumn[1], kRowB), Word::FrontPanOut, 2},
    {MEMBER(ledRstFlag), "Rst Flag", under(kColumn[2], kRowB)},
    {MEMBER(swNIMTTL), "NIM", between(600, kSwitchRow, 660), Word::FrontPanIn, 6, Sense::OnWhenClear, "TTL"},
    {MEMBER(ledLocEna), "Local Enable", beside(kRightLamp, kSwitchRow), Word::FrontPanIn, 5},
    {MEMBER(ledVSel), "VSel", under(kColumn[0], kRowC), Word::FrontPanIn, 0},
    {MEMBER(ledISel), "ISel", under(kColumn[1], kRowC), Word::FrontPanIn, 1},
    {MEMBER(ledKill), "Kill", under(kColumn[2], kRowC), Word::FrontPanIn, 2},
    {MEMBER(ledRemEna), "Remote Enable", beside(kRightLamp, kRowC), Word::FrontPanIn, 4},
    {MEMBER(ledTemp), "Over/Under Temperature", beside(kColumn[0], kTempRow), Word::FrontPanOut, 9},
    {MEMBER(ledFanFail), "Fan Failure", beside(kColumn[0], kFanRow), Word::FrontPanOut, 8},
    {MEMBER(ledIlock), "Interlock", beside(kRightLamp, kFanRow), Word::FrontPanIn, 3},
    {MEMBER(ledPwrFail), "Power Failure", beside(kColumn[0], kPowerRow)},
};
#undef MEMBER

bool shownOn(const FrontPanelControl &control, unsigned value)
{
	const bool set = ((value >> control.bit) & 1u) != 0;
	return control.sense == Sense::OnWhenSet ? set : !set;
}

// The frame's caption is bold, its labels are not.
QFont labelFont(const QWidget &frame)
{
	QFont plain = frame.font();
	plain.setBold(false);
	return plain;
}

void addCaption(QWidget *frame, const char *text, QRect place, Qt::Alignment align)
{
	auto *label = new QLabel(QString::fromLatin1(text), frame);
	label->setGeometry(place);
	label->setAlignment(align);
	label->setFont(labelFont(*frame));
}

// Builds one control of the front panel with its caption, in `frame`.
LampSwitch *addControl(QWidget *frame, const FrontPanelControl &control)
{
	const Place &at = control.place;
	const bool is_switch = at.look == Look::SwitchBetween;
	if (is_switch) {
		addCaption(frame, control.caption, twipsRect(at.left - kBesideGap - kWordWidth, at.top, kWordWidth, at.height),
		           Qt::AlignRight | Qt::AlignVCenter);
	}
	auto *made = new LampSwitch(is_switch ? LampSwitch::Kind::Switch : LampSwitch::Kind::Lamp, frame);
	made->setObjectName(QString::fromLatin1(control.name));
	made->setGeometry(twipsRect(at.left, at.top, at.width, at.height));
	switch (at.look) {
	case Look::LampUnder:
		addCaption(
		    frame, control.caption,
		    twipsRect(at.left + at.width / 2 - kAboveWidth / 2, at.top - kLabelHeight - 15, kAboveWidth, kLabelHeight),
		    Qt::AlignHCenter | Qt::AlignBottom);
		break;
	case Look::LampBeside:
		addCaption(frame, control.caption,
		           twipsRect(at.left + at.width + kBesideGap, at.top + (at.height - kLabelHeight) / 2, kBesideWidth,
		                     kLabelHeight),
		           Qt::AlignLeft | Qt::AlignVCenter);
		break;
	case Look::SwitchBetween:
		// It shows the crate's setting; flipping it here would change nothing there.
		made->setFocusPolicy(Qt::NoFocus);
		made->setAttribute(Qt::WA_TransparentForMouseEvents);
		addCaption(frame, control.right_caption,
		           twipsRect(at.left + at.width + kBesideGap, at.top, kWordWidth, at.height),
		           Qt::AlignLeft | Qt::AlignVCenter);
		break;
	}
	return made;
}

} // namespace

Main::Main(WindowClasses classes) : h(forms::PowerSupply::create()), classes_(std::move(classes))
{
	setObjectName(QStringLiteral("Main"));
	setWindowTitle(QStringLiteral("Tolm Voltaryx"));
	setWindowIcon(QIcon(QStringLiteral(":/voltaryx/icon.png")));

	// Menus, in their design states.
	mConnection = menuBar()->addMenu(QStringLiteral("&Connection"));
	mConnect = mConnection->addAction(QStringLiteral("&Connect"));
	mDisconnect = mConnection->addAction(QStringLiteral("&Disconnect"));
	mDisconnect->setEnabled(false);
	mDummy0 = mConnection->addSeparator();
	mExit = mConnection->addAction(QStringLiteral("&Exit"));
	mGraph = menuBar()->addAction(QStringLiteral("&Graph"));
	mGraph->setEnabled(false);
	Help = menuBar()->addMenu(QStringLiteral("&?"));
	mAbout = Help->addAction(QStringLiteral("&About..."));
	connect(mConnect, &QAction::triggered, this, &Main::mConnect_Click);
	connect(mDisconnect, &QAction::triggered, this, &Main::mDisconnect_Click);
	connect(mExit, &QAction::triggered, this, &Main::mExit_Click);
	connect(mGraph, &QAction::triggered, this, &Main::mGraph_Click);
	connect(mAbout, &QAction::triggered, this, &Main::mAbout_Click);

	for (int i = 0; i < kSlotCount; ++i) {
		auto *button = new QPushButton(QStringLiteral("Slot %1").arg(i), client());
		button->setObjectName(QStringLiteral("bSlot(%1)").arg(i));
		button->setGeometry(twipsRect(kSlotLeft, kSlotTop + kSlotPitch * i, kSlotWidth, kSlotHeight));
		button->setEnabled(false);
		button->hide();
		connect(button, &QPushButton::clicked, this, [this, i] { bSlot_Click(i); });
		bSlot[i] = button;
	}

	buildFrontPanel();

	Timer1.setInterval(kPollInterval);
	connect(&Timer1, &QTimer::timeout, this, &Main::Timer1_Timer);

	setClientSize(kClientWidth, kClientHeight);
}

Main::~Main() = default;

void Main::buildFrontPanel()
{
	frameFP = new QGroupBox(QStringLiteral("Front Panel"), client());
	frameFP->setObjectName(QStringLiteral("frameFP"));
	frameFP->setGeometry(twipsRect(120, 60, 5280, 5880));
	QFont caption = frameFP->font();
	caption.setBold(true);
	frameFP->setFont(caption);

	lblSysModel = new QLabel(frameFP);
	lblSysModel->setObjectName(QStringLiteral("lblSysModel"));
	lblSysModel->setGeometry(twipsRect(120, 300, 5040, 555));
	lblSysModel->setAlignment(Qt::AlignCenter);
	lblSysModel->setAutoFillBackground(true);
	QPalette navy = lblSysModel->palette();
	navy.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
	navy.setColor(QPalette::WindowText, Qt::white);
	lblSysModel->setPalette(navy);
	QFont large = caption;
	large.setPointSizeF(16);
	lblSysModel->setFont(large);
	lblSysModel->hide();

	for (const FrontPanelControl &control : kFrontPanel)
		this->*control.member = addControl(frameFP, control);

	lblFWRel = new QLabel(frameFP);
	lblFWRel->setObjectName(QStringLiteral("lblFWRel"));
	lblFWRel->setGeometry(twipsRect(2400, 5460, 2760, kLabelHeight));
	lblFWRel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	lblFWRel->setFont(labelFont(*frameFP));
}

QString Main::PanelTag(int slot)
{
	return QStringLiteral("Mon") + QString::number(slot);
}

void Main::Form_Load()
{
	plots::Lib::InitGlobals();
}

bool Main::callControl(const QString &doing, const std::function<void()> &handler)
{
	try {
		handler();
		return true;
	} catch (const std::exception &failure) {
		// Stopped before the message: its box runs the event loop, and a
		// tick meanwhile would fail again behind it.
		Timer1.stop();
		forms::ReportFailure(this, doing + QStringLiteral(" failed."),
		                     QStringLiteral("The poll of the crate has stopped. The crate may be switched off or out "
		                                    "of reach: check it and its network link, then use Disconnect and "
		                                    "Connect again."),
		                     failure, App::Title(), forms::MsgIcon::Critical);
	}
	return false;
}

void Main::Timer1_Timer()
{
	QString doing = QStringLiteral("Reading the crate map");
	callControl(doing, [&] {
		const forms::CrateMap map = h.GetCrateMap({.NrOfSlots = true, .ModelArray = true});
		// The window has buttons for slots 0 to 15 only.
		const int shown =
		    std::min({static_cast<int>(map.NrOfSlots), kSlotCount, static_cast<int>(map.ModelArray.size())});
		for (int i = 0; i < shown; ++i) {
			const QString &code = map.ModelArray[i];
			QPushButton *button = bSlot[i];
			if (!code.isEmpty()) {
				button->setEnabled(classes_.supportsModel(code));
				button->setText(QStringLiteral("Slot %1 - %2").arg(i).arg(code));
			} else {
				button->setEnabled(false);
				button->setText(QStringLiteral("Slot %1 - Empty ").arg(i));
			}
		}
		UpdateFrontPanel(doing);
	});
}

void Main::UpdateFrontPanel(QString &doing)
{
	for (const FrontPanelWord &word : kWords) {
		doing = QString::fromLatin1(word.reading);
		const unsigned value =
		    static_cast<std::uint32_t>(h.SystemPropertyValue<std::int32_t>(QString::fromLatin1(word.property))) &
		    word.mask;
		// Every control of the word is written on every tick, changed or not.
		for (const FrontPanelControl &control : kFrontPanel) {
			if (control.word == word.word)
				(this->*control.member)->setValue(shownOn(control, value));
		}
	}

	doing = QStringLiteral("Reading the crate's firmware release");
	lblFWRel->setText(QStringLiteral("FW Rel. ") + h.SystemPropertyValue<QString>(QStringLiteral("SwRelease")));
}

void Main::bSlot_Click(int Index)
{
	callControl(QStringLiteral("Reading the crate map for the panel of slot %1").arg(Index), [this, Index] {
		const forms::CrateMap map = h.GetCrateMap({.ModelArray = true});
		plots::ShowTaggedWindow(PanelTag(Index), [&]() -> forms::Form * {
			const QString code = Index < map.ModelArray.size() ? map.ModelArray[Index] : QString();
			forms::Form *panel = classes_.create(classes_.panelClassOf(code), h);
			if (panel != nullptr)
				panel->setCaption(code + QStringLiteral(" - Channels monitor - Slot ") + QString::number(Index));
			return panel;
		});
	});
}

frmLogin *Main::loginDialog() const
{
	return login_;
}

void Main::mConnect_Click()
{
	if (!login_)
		login_ = new frmLogin(*this, h);
	login_->showModal();
}

void Main::showConnected(int slot_count, const QString &crate_model)
{
	for (int i = 0; i < std::min(slot_count, kSlotCount); ++i)
		bSlot[i]->show();
	lblSysModel->setText(crate_model);
	lblSysModel->show();
	Timer1.start();
	setMenus(true);
}

void Main::showDisconnected()
{
	for (QPushButton *button : bSlot) {
		button->setEnabled(false);
		button->hide();
	}
	// Every lamp and the switch, the lamps that the poll never drives too.
	for (const FrontPanelControl &control : kFrontPanel)
		(this->*control.member)->setValue(false);
	lblFWRel->clear();
	lblSysModel->hide();
	Timer1.stop();
}

void Main::setMenus(bool connected)
{
	mConnect->setEnabled(!connected);
	mDisconnect->setEnabled(connected);
	mExit->setEnabled(true);
	mGraph->setEnabled(connected);
}

void Main::mDisconnect_Click()
{
	showDisconnected();
	if (!callControl(QStringLiteral("Disconnecting from the crate"), [this] { h.Disconnect(); })) {
		// The menus stay as they are, so that Disconnect can be tried again.
		return;
	}
	setMenus(false);
}

void Main::mExit_Click()
{
	forms::End();
}

void Main::mGraph_Click()
{
	forms::Form *graph = classes_.create(QString::fromLatin1(kGraphClass), h);
	if (graph != nullptr)
		graph->Show();
}

void Main::mAbout_Click()
{
	auto *about = new frmAbout(this);
	about->showModal();
}

void Main::closeEvent(QCloseEvent *event)
{
	// Closing the window ends the program as "&Exit" does.
	forms::Form::closeEvent(event);
	if (event->isAccepted())
		forms::End();
}

} // namespace voltaryx::main
