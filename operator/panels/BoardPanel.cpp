/*
 * Builds a board's control panel from a PanelSpec table and keeps it refreshed from the crate. The
 * constructor creates, in order, the frames that hold everything else, one ChannelColumn per
 * refresh-ordered element array with a widget per channel, the board-wide fields, the headings and
 * shapes, and an optional two-page tab strip. Each widget is made, shown and wired by the
 * FieldBehaviour of its field kind. Form_Load starts the ChMon timer, whose ticks walk the table
 * through Refresh under guard_; edits leave through write, which reports failures. The slot comes
 * from the window's tag, and every crate call passes it.
 */
#include "panels/BoardPanel.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "panels/FieldBehaviour.h"
#include "panels/FieldRules.h"
#include "panels/RefreshPlan.h"
#include "widgets/OleColor.h"
#include "widgets/SlideGauge.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>

#include <optional>
#include <stdexcept>

namespace voltaryx::panels {
namespace {

QString text(const char *utf8)
{
	// A null name and an empty one both map to the empty string, which frames_ uses as the key of
	// the client area.
	return utf8 ? QString::fromUtf8(utf8) : QString();
}

void setBackColour(QWidget *widget, widgets::OleColor back)
{
	QPalette colours = widget->palette();
	colours.setColor(QPalette::Window, widgets::toQColor(back, colours));
	widget->setPalette(colours);
}

} // namespace

QFont panelFont()
{
	// A narrow face from fonts-liberation (scripts/setup) at 11 pixels, about
	// 8 points: "2.99999 mA" fits a 915-twip field and "1499.5 uA" a 735-twip
	// one. The layout is in 96-dpi pixels (twips), so the size is too.
	QFont font;
	font.setFamilies({QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")});
	font.setPixelSize(11);
	return font;
}

HeadingLabel::HeadingLabel(const QString &text, bool clickable, QWidget *parent)
    : QLabel(text, parent), clickable_(clickable)
{
	setAlignment(Qt::AlignCenter);
	if (clickable) {
		setCursor(Qt::PointingHandCursor);
		setAutoFillBackground(true);
		setBackColour(this, kClickableHeadingColor);
	}
}

void HeadingLabel::mouseReleaseEvent(QMouseEvent *event)
{
	QLabel::mouseReleaseEvent(event);
	// Click fires only for a left-button release inside the label, so pressing and dragging off
	// cancels it; a non-clickable label never emits it.
	if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
		Q_EMIT Click();
}

BoardPanel::BoardPanel(forms::PowerSupply &h, const PanelSpec &spec, QWidget *parent)
    : forms::Form(parent), h(h), spec_(spec)
{
	setFont(panelFont());
	setWindowTitle(QStringLiteral(" "));
	setClientSize(spec_.clientWidth, spec_.clientHeight);
	// A fixed frame locks the window at the client size just set and removes its minimise and
	// maximise buttons.
	if (spec_.fixedFrame) {
		setWindowFlag(Qt::WindowMinimizeButtonHint, false);
		setWindowFlag(Qt::WindowMaximizeButtonHint, false);
		setFixedSize(size());
	}
	// Frames come first because every later builder finds its parent through frameOf; Temp is
	// looked up only after the board fields exist.
	buildFrames();
	buildColumns();
	buildBoardFields();
	buildHeadings();
	buildTabStrip();
	Temp = boardField<widgets::SlideGauge>("Temp");
	ChMon.setInterval(kRefreshInterval);
	// The timer is only connected here; Form_Load starts it.
	connect(&ChMon, &QTimer::timeout, this, &BoardPanel::ChMon_Timer);
}

BoardPanel::~BoardPanel()
{
	// The controls outlive the columns: a field that loses the focus while
	// the window goes commits, and that must not reach a write handler.
	for (const ChannelColumn &column : columns_) {
		for (QWidget *element : column.elements) {
			// An element is null where its channel falls outside every column run.
			if (element)
				element->disconnect(this);
		}
	}
}

// ---- building the window from the table ----

void BoardPanel::buildFrames()
{
	// The empty name stands for the client area, so a spec with no frame or parent lands there.
	frames_[QString()] = client();
	for (const FrameSpec &spec : spec_.frames) {
		// A parent frame must come before its children in spec_.frames: a parent listed later is
		// not yet in frames_, frameOf gives nullptr, and the container is left without a parent.
		QWidget *parent = frameOf(spec.parent);
		QWidget *container = spec.caption ? new QGroupBox(text(spec.caption), parent) : new QWidget(parent);
		container->setObjectName(text(spec.name));
		container->setGeometry(forms::twipsRect(spec.left, spec.top, spec.width, spec.height));
		// Second-page frames start hidden, matching CurrentTab 1.
		container->setVisible(spec.page != Page::More);
		frames_[text(spec.name)] = container;
	}
}

void BoardPanel::buildColumns()
{
	for (ElementArray &array : refreshOrder(spec_))
		columns_.emplace_back(std::move(array));
	// From here on columns_ keeps its size: the write handlers hold indices into it.
	for (std::size_t at = 0; at < columns_.size(); ++at) {
		// Elements are built only after every column exists, so no later emplace_back reallocates
		// columns_ under the handlers connected here.
		for (int element = 0; element < columns_[at].count(); ++element)
			columns_[at].elements.push_back(makeElement(at, element));
	}
}

QWidget *BoardPanel::makeElement(std::size_t at, int element)
{
	const ChannelColumn &column = columns_[at];
	const ColumnSpec *run = column.runOf(element);
	// A null entry still takes its place in elements, so element numbers remain valid indices.
	if (run == nullptr)
		return nullptr;
	const FrameSpec *place = frameSpec(run->frame);
	const int first_row_top = place ? place->firstRowTop : spec_.firstRowTop;
	const int channel = element + run->elementOffset;
	const FieldBehaviour &behaviour = behaviourOf(column.field());
	QWidget *control = behaviour.make(*run, element, frameOf(run->frame));
	control->setObjectName(column.control());
	// Rows step by kRowPitch from the run's first channel, and a frame's firstRowTop takes over
	// from the panel's. For example, element 3 of a run with elementOffset 0 and firstChannel 0
	// sits 3 × kRowPitch below the first row.
	control->setGeometry(forms::twipsRect(run->left, first_row_top + kRowPitch * (channel - run->firstChannel),
	                                      run->width, run->height));
	behaviour.connectEdits(control, element, column, *this);
	return control;
}

void BoardPanel::buildBoardFields()
{
	for (const BoardFieldSpec &spec : spec_.boardFields) {
		QWidget *control = behaviourOf(spec.kind).make(spec, frameOf(spec.frame));
		control->setObjectName(text(spec.control));
		control->setGeometry(forms::twipsRect(spec.left, spec.top, spec.width, spec.height));
		// board_fields_ stays index-aligned with spec_.boardFields; boardFieldOf, Form_Activate
		// and the refresh rely on that.
		board_fields_.push_back(control);
	}
}

void BoardPanel::buildHeadings()
{
	const auto add = [this](const char *name, const char *caption, QWidget *parent, const QRect &place,
	                        bool clickable) {
		auto *label = new HeadingLabel(text(caption), clickable, parent);
		label->setObjectName(text(name));
		label->setGeometry(place);
		// A repeated name replaces the map entry; the earlier label stays on screen but can no
		// longer be found.
		headings_[text(name)] = label;
	};
	for (const ColumnSpec &run : spec_.columns) {
		if (run.heading == nullptr)
			continue;
		const FrameSpec *place = frameSpec(run.frame);
		const int top = place ? place->headingTop : spec_.headingTop;
		// Column headings use the frame's headingTop, or the panel's in the client area, with the
		// fixed kHeadingHeight.
		add(run.heading, run.headingText, frameOf(run.frame),
		    forms::twipsRect(run.left, top, run.width, kHeadingHeight), run.headingClickable);
	}
	for (const HeadingSpec &spec : spec_.headings)
		add(spec.name, spec.text, frameOf(spec.frame), forms::twipsRect(spec.left, spec.top, spec.width, spec.height),
		    false);
	for (const ShapeSpec &spec : spec_.shapes) {
		auto *shape = new QFrame(frameOf(spec.frame));
		shape->setObjectName(text(spec.name));
		shape->setFrameStyle(QFrame::Box | QFrame::Plain);
		shape->setGeometry(forms::twipsRect(spec.left, spec.top, spec.width, spec.height));
		// Lowered behind its siblings so the box is drawn under the controls it surrounds.
		shape->lower();
	}
}

void BoardPanel::buildTabStrip()
{
	if (!spec_.tabStrip)
		return;
	const RectSpec &place = *spec_.tabStrip;
	TabStrip1 = new QTabBar(client());
	TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
	TabStrip1->addTab(QStringLiteral("Page 1"));
	TabStrip1->addTab(QStringLiteral("Page 2"));
	TabStrip1->setExpanding(true);
	TabStrip1->setDrawBase(false);
	TabStrip1->setUsesScrollButtons(false);
	// Both tabs side by side in the strip's design width.
	TabStrip1->setStyleSheet(
	    QStringLiteral("QTabBar::tab { padding: 1px 4px; border: 1px solid palette(mid); "
	                   "background: palette(button); }"
	                   "QTabBar::tab:selected { background: palette(base); border-bottom: none; }"));
	TabStrip1->setGeometry(forms::twipsRect(place.left, place.top, place.width, place.height));
	// Tab index 0 is page 1, so TabStrip1_Change adds one before comparing with CurrentTab.
	connect(TabStrip1, &QTabBar::currentChanged, this, &BoardPanel::TabStrip1_Change);
}

std::vector<QWidget *> BoardPanel::elementsOf(const char *control) const
{
	for (const ChannelColumn &column : columns_) {
		// A linear search by control name; a name that no column has gives an empty vector.
		if (column.control() == text(control))
			return column.elements;
	}
	return {};
}

QWidget *BoardPanel::boardFieldOf(const char *control) const
{
	for (std::size_t i = 0; i < board_fields_.size(); ++i) {
		if (text(spec_.boardFields[i].control) == text(control))
			return board_fields_[i];
	}
	return nullptr;
}

const FrameSpec *BoardPanel::frameSpec(const char *name) const
{
	for (const FrameSpec &spec : spec_.frames) {
		if (text(spec.name) == text(name))
			return &spec;
	}
	return nullptr; // the client area
}

QWidget *BoardPanel::frameOf(const char *name) const
{
	const auto found = frames_.find(text(name));
	return found == frames_.end() ? nullptr : found->second;
}

QWidget *BoardPanel::frame(const char *name)
{
	QWidget *found = frameOf(name);
	// Each lookup is recorded in named_, with 1 when the frame was found and 0 when not.
	named_.push_back({text(name), NamedControl::Kind::Frame, found ? 1u : 0u});
	return found;
}

HeadingLabel *BoardPanel::heading(const char *name)
{
	const auto found = headings_.find(text(name));
	HeadingLabel *label = found == headings_.end() ? nullptr : found->second;
	named_.push_back({text(name), NamedControl::Kind::Heading, label ? 1u : 0u});
	return label;
}

void BoardPanel::noteName(const char *name, NamedControl::Kind kind, std::size_t typed)
{
	named_.push_back({text(name), kind, typed});
}

// ---- life ----

void BoardPanel::Form_Load()
{
	// ForceRefresh makes the first refresh fill guarded fields even while one of them holds the
	// focus.
	ForceRefresh = true;
	CurrentTab = 1;
	ChMon.start();
}

void BoardPanel::Form_Activate()
{
	// A tag without a slot leaves PanelSlot as it was.
	if (const std::optional<std::int16_t> slot = slotFromTag(tag()))
		PanelSlot = *slot;
	for (std::size_t i = 0; i < board_fields_.size(); ++i) {
		const BoardFieldSpec &field = spec_.boardFields[i];
		behaviourOf(field.kind).activate(h, PanelSlot, text(field.parameter), board_fields_[i]);
	}
}

void BoardPanel::closeEvent(QCloseEvent *event)
{
	forms::Form::closeEvent(event);
	// The timer stops only if the base class accepted the close, so a refused close keeps the
	// panel refreshing.
	if (event->isAccepted())
		ChMon.stop();
}

// ---- the refresh ----

// Each read of the walk made and shown; a guarded field is skipped while it
// is the active control, except in the first refresh.
struct BoardPanel::Refresh {
	BoardPanel &panel;
	bool slotEmpty = false;

	std::optional<int> crateMap()
	{
		const forms::CrateMap map = panel.h.GetCrateMap({.NrOfChArray = true, .ModelArray = true});
		// A slot outside the map throws std::out_of_range; an empty model name marks the slot
		// empty and returns no channel count.
		if (panel.PanelSlot < 0 || panel.PanelSlot >= map.ModelArray.size())
			throw std::out_of_range("the slot lies outside the crate map");
		if (map.ModelArray[panel.PanelSlot].isEmpty()) {
			slotEmpty = true;
			return std::nullopt;
		}
		return map.NrOfChArray.at(static_cast<std::size_t>(panel.PanelSlot));
	}
	void boardField(std::size_t index, const FieldRead &read)
	{
		behaviourOf(panel.spec_.boardFields[index].kind)
		    .show(panel.board_fields_[index], runRead(panel.h, panel.PanelSlot, read));
	}
	void channelField(int, const ChannelColumn &column, int element, const std::vector<FieldRead> &reads)
	{
		QWidget *control = column.elements[static_cast<std::size_t>(element)];
		const FieldBehaviour &field = behaviourOf(column.field());
		if (field.guarded() && !panel.ForceRefresh && panel.isActiveControl(control))
			return;
		std::vector<Reading> readings;
		// The reads run in the order the column lists them and are shown together.
		for (const FieldRead &read : reads)
			readings.push_back(runRead(panel.h, panel.PanelSlot, read));
		field.show(control, column, readings);
	}
};

void BoardPanel::ChMon_Timer()
{
	guard_.tick([this] {
		// The slot comes from the tag, whether or not the window was ever shown or activated.
		activateOnce();
		Refresh refresh{*this};
		walkRefresh(spec_, columns_, refresh);
		// An empty slot ends the guard's window and leaves ForceRefresh set; ForceRefresh is
		// cleared only after a walk that completes with the slot occupied.
		if (refresh.slotEmpty) {
			guard_.endWindow();
			return;
		}
		ForceRefresh = false;
	});
}

// ---- the page switch ----

void BoardPanel::TabStrip1_Change()
{
	if (TabStrip1 == nullptr)
		return; // a panel of one page
	const auto t = static_cast<std::int16_t>(TabStrip1->currentIndex() + 1);
	if (t == CurrentTab)
		return;
	CurrentTab = t;
	std::vector<QWidget *> mains, mores;
	for (const FrameSpec &spec : spec_.frames) {
		if (spec.page == Page::Main)
			mains.push_back(frameOf(spec.name));
		else if (spec.page == Page::More)
			mores.push_back(frameOf(spec.name));
	}
	// Frames pair up by position: the i-th Main frame swaps with the i-th More frame, and a frame
	// without a partner keeps its visibility. On page 2 the More frames show and the Main ones
	// hide.
	for (std::size_t i = 0; i < mains.size() && i < mores.size(); ++i) {
		mores[i]->setVisible(t == 2);
		mains[i]->setVisible(t != 2);
	}
}

// ---- the write path ----

forms::Form &BoardPanel::window()
{
	return *this;
}

void BoardPanel::write(const QString &what, const Write &call)
{
	// As in the refresh, the slot is taken from the tag before the call.
	activateOnce();
	try {
		call(h, PanelSlot);
	} catch (const std::exception &failure) {
		// The report is made while a TickGuard::Message on guard_ is in scope; the failure is not
		// rethrown to the caller.
		const plots::TickGuard::Message open(guard_);
		forms::ReportFailure(this, what, QStringLiteral("The panel shows what the crate reports at its next refresh."),
		                     failure, QStringLiteral("Attention"), forms::MsgIcon::Exclamation);
	}
}

} // namespace voltaryx::panels
