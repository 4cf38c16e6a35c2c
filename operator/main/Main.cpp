#include "main/Main.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "main/VersionInfo.h"
#include "main/frmAbout.h"
#include "main/frmLogin.h"
#include "plots/Lib.h"

#include <QCloseEvent>
#include <QMenuBar>

#include <algorithm>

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
constexpr int kRightLamp = 2940;             // the lamps at the right of their rows
constexpr int kBesideGap = 60;

// A label above a lamp at `left`, `top` (the lamp's top).
QRect labelAbove(int left, int top)
{
	return twipsRect(left + kLamp / 2 - kAboveWidth / 2, top - kLabelHeight - 15, kAboveWidth, kLabelHeight);
}

// A label beside a lamp at `left`, `top`.
QRect labelBeside(int left, int top, int lamp_side = kLamp)
{
	return twipsRect(left + lamp_side + kBesideGap, top + (lamp_side - kLabelHeight) / 2, 2400, kLabelHeight);
}

QRect lampAt(int left, int top, int side = kLamp)
{
	return twipsRect(left, top, side, side);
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
	QFont plain = caption;
	plain.setBold(false);

	// From the top: OVC, UNV, Chk Pass with the large Channel On lamp at
	// their right; Trip, OVV, Rst Flag; the NIM/TTL switch with Local
	// Enable; VSel, ISel, Kill with Remote Enable; then Over/Under
	// Temperature, Fan Failure (with Interlock) and Power Failure.
	constexpr int kRowA = 1260, kRowB = 1980, kSwitchRow = 2640, kRowC = 3420;
	constexpr int kTempRow = 4020, kFanRow = 4440, kPowerRow = 4860;
	const auto above = Qt::AlignHCenter | Qt::AlignBottom;
	const auto beside = Qt::AlignLeft | Qt::AlignVCenter;

	ledOVC = addLamp(QStringLiteral("ledOVC"), QStringLiteral("OVC"), lampAt(kColumn[0], kRowA),
	                 labelAbove(kColumn[0], kRowA), above);
	ledUNV = addLamp(QStringLiteral("ledUNV"), QStringLiteral("UNV"), lampAt(kColumn[1], kRowA),
	                 labelAbove(kColumn[1], kRowA), above);
	ledChkPass = addLamp(QStringLiteral("ledChkPass"), QStringLiteral("Chk Pass"), lampAt(kColumn[2], kRowA),
	                     labelAbove(kColumn[2], kRowA), above);
	ledChOn =
	    addLamp(QStringLiteral("ledChOn"), QStringLiteral("Channel On"), lampAt(kRightLamp, kRowA - 240, kBigLamp),
	            labelBeside(kRightLamp, kRowA - 240, kBigLamp), beside);

	ledTrip = addLamp(QStringLiteral("ledTrip"), QStringLiteral("Trip"), lampAt(kColumn[0], kRowB),
	                  labelAbove(kColumn[0], kRowB), above);
	ledOVV = addLamp(QStringLiteral("ledOVV"), QStringLiteral("OVV"), lampAt(kColumn[1], kRowB),
	                 labelAbove(kColumn[1], kRowB), above);
	ledRstFlag = addLamp(QStringLiteral("ledRstFlag"), QStringLiteral("Rst Flag"), lampAt(kColumn[2], kRowB),
	                     labelAbove(kColumn[2], kRowB), above);

	auto *nim = new QLabel(QStringLiteral("NIM"), frameFP);
	nim->setGeometry(twipsRect(60, kSwitchRow, 480, kLamp));
	nim->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	nim->setFont(plain);
	swNIMTTL = new LampSwitch(LampSwitch::Kind::Switch, frameFP);
	swNIMTTL->setObjectName(QStringLiteral("swNIMTTL"));
	swNIMTTL->setGeometry(twipsRect(600, kSwitchRow, 660, kLamp));
	// It shows the crate's NIM/TTL setting; flipping it here would change nothing there.
	swNIMTTL->setFocusPolicy(Qt::NoFocus);
	swNIMTTL->setAttribute(Qt::WA_TransparentForMouseEvents);
	auto *ttl = new QLabel(QStringLiteral("TTL"), frameFP);
	ttl->setGeometry(twipsRect(1320, kSwitchRow, 480, kLamp));
	ttl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	ttl->setFont(plain);
	ledLocEna = addLamp(QStringLiteral("ledLocEna"), QStringLiteral("Local Enable"), lampAt(kRightLamp, kSwitchRow),
	                    labelBeside(kRightLamp, kSwitchRow), beside);

	ledVSel = addLamp(QStringLiteral("ledVSel"), QStringLiteral("VSel"), lampAt(kColumn[0], kRowC),
	                  labelAbove(kColumn[0], kRowC), above);
	ledISel = addLamp(QStringLiteral("ledISel"), QStringLiteral("ISel"), lampAt(kColumn[1], kRowC),
	                  labelAbove(kColumn[1], kRowC), above);
	ledKill = addLamp(QStringLiteral("ledKill"), QStringLiteral("Kill"), lampAt(kColumn[2], kRowC),
	                  labelAbove(kColumn[2], kRowC), above);
	ledRemEna = addLamp(QStringLiteral("ledRemEna"), QStringLiteral("Remote Enable"), lampAt(kRightLamp, kRowC),
	                    labelBeside(kRightLamp, kRowC), beside);

	ledTemp = addLamp(QStringLiteral("ledTemp"), QStringLiteral("Over/Under Temperature"), lampAt(kColumn[0], kTempRow),
	                  labelBeside(kColumn[0], kTempRow), beside);
	ledFanFail = addLamp(QStringLiteral("ledFanFail"), QStringLiteral("Fan Failure"), lampAt(kColumn[0], kFanRow),
	                     labelBeside(kColumn[0], kFanRow), beside);
	ledIlock = addLamp(QStringLiteral("ledIlock"), QStringLiteral("Interlock"), lampAt(kRightLamp, kFanRow),
	                   labelBeside(kRightLamp, kFanRow), beside);
	ledPwrFail = addLamp(QStringLiteral("ledPwrFail"), QStringLiteral("Power Failure"), lampAt(kColumn[0], kPowerRow),
	                     labelBeside(kColumn[0], kPowerRow), beside);

	lblFWRel = new QLabel(frameFP);
	lblFWRel->setObjectName(QStringLiteral("lblFWRel"));
	lblFWRel->setGeometry(twipsRect(2400, 5460, 2760, kLabelHeight));
	lblFWRel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	lblFWRel->setFont(plain);
}

LampSwitch *Main::addLamp(const QString &name, const QString &caption, QRect lamp, QRect label, Qt::Alignment align)
{
	auto *led = new LampSwitch(LampSwitch::Kind::Lamp, frameFP);
	led->setObjectName(name);
	led->setGeometry(lamp);
	auto *text = new QLabel(caption, frameFP);
	text->setGeometry(label);
	text->setAlignment(align);
	QFont plain = frameFP->font(); // the frame's caption is bold, its labels are not
	plain.setBold(false);
	text->setFont(plain);
	return led;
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
	doing = QStringLiteral("Reading the front-panel inputs");
	const auto in = static_cast<std::uint8_t>(h.SystemPropertyValue<std::int32_t>(QStringLiteral("FrontPanIn")));
	auto bit = [](unsigned word, int n) { return ((word >> n) & 1u) != 0; };
	swNIMTTL->setValue(!bit(in, 6));
	ledLocEna->setValue(bit(in, 5));
	ledRemEna->setValue(bit(in, 4));
	ledIlock->setValue(bit(in, 3));
	ledKill->setValue(bit(in, 2));
	ledISel->setValue(bit(in, 1));
	ledVSel->setValue(bit(in, 0));

	doing = QStringLiteral("Reading the front-panel outputs");
	const auto out = static_cast<std::uint16_t>(h.SystemPropertyValue<std::int32_t>(QStringLiteral("FrontPanOut")));
	ledChkPass->setValue(bit(out, 10));
	ledTemp->setValue(bit(out, 9));
	ledFanFail->setValue(bit(out, 8));
	ledChOn->setValue(bit(out, 3));
	ledOVV->setValue(bit(out, 2));
	ledUNV->setValue(bit(out, 1));
	ledOVC->setValue(bit(out, 0));

	doing = QStringLiteral("Reading the crate's firmware release");
	lblFWRel->setText(QStringLiteral("FW Rel. ") + h.SystemPropertyValue<QString>(QStringLiteral("SwRelease")));
}

void Main::bSlot_Click(int Index)
{
	callControl(QStringLiteral("Reading the crate map for the panel of slot %1").arg(Index), [this, Index] {
		const forms::CrateMap map = h.GetCrateMap({.ModelArray = true});
		const QString tag = PanelTag(Index);
		for (forms::Form *form : forms::Form::loadedForms()) {
			if (form->tag() == tag) {
				form->Show();
				return;
			}
		}
		const QString code = Index < map.ModelArray.size() ? map.ModelArray[Index] : QString();
		forms::Form *panel = classes_.create(classes_.panelClassOf(code), h);
		if (panel == nullptr)
			return;
		panel->setCaption(code + QStringLiteral(" - Channels monitor - Slot ") + QString::number(Index));
		panel->setTag(tag);
		panel->Show();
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

std::vector<LampSwitch *> Main::lampsAndSwitches() const
{
	std::vector<LampSwitch *> found;
	for (LampSwitch *control : findChildren<LampSwitch *>()) {
		const QString name = control->objectName();
		if (name.startsWith(QLatin1String("led")) || name.startsWith(QLatin1String("sw")))
			found.push_back(control);
	}
	return found;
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
	for (LampSwitch *control : lampsAndSwitches())
		control->setValue(false);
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
