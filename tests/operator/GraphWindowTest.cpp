// The plot picker and the parameter graph window, driven as the operator
// drives them, against an emulated crate reached through the real control.
// The drop handlers are driven with the picker's tree as the drag's source;
// realDragFromThePicker drags with the mouse on a real X server (it runs
// only on the xcb platform, under xvfb-run). Set VOLTARYX_SCREENSHOTS to a
// folder to get pictures of the windows.
#include "forms/Form.h"
#include "forms/MsgBox.h"
#include "forms/PowerSupply.h"
#include "plots/Lib.h"
#include "plots/frmGraph.h"
#include "plots/frmPlotAdd.h"

#include "PanelFixture.h"

#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

using namespace voltaryx;
using plots::frmGraph;
using plots::frmPlotAdd;
using plots::SysTree;

namespace {

// The emulated crate accepts only these credentials; startCrate both creates it with them and logs
// in with them.
constexpr char kUser[] = "physicist";
constexpr char kPassword[] = "graph-test";
// The emulator listens on an address within this range, which address() reports for the connect.
constexpr char kRange[] = "127.0.26.0/24";

const QString kVolts = QStringLiteral("k\"V\"");
const QString kAmps = QStringLiteral("k\"A\"");
const QString kVoltsPerSecond = QStringLiteral("k\"V/s\"");

// A parameter of a channel of a slot, as a node of the picker's tree names it.
struct Parameter {
	std::int16_t slot;
	std::int16_t channel;
	const char *name;
};
using Parameters = std::vector<Parameter>;

} // namespace

// Registers Parameter so that it can be a QTest data column, as in dropOnTheTree_data.
Q_DECLARE_METATYPE(Parameter)

namespace {

// The crate refuses every request of `command`.
cratesim::Fault refusal(const char *command)
{
	// Setting once to false makes the fault apply to every request of the command, not just the
	// first.
	cratesim::Fault fault = panel_fixture::refusal(command, 105, "Refused");
	fault.once = false;
	return fault;
}

cratesim::Crate emptyCrate()
{
	cratesim::Crate crate;
	// Every slot is sized in but left empty, so the crate has no board.
	crate.slots.resize(cratesim::kMaxSlots);
	return crate;
}

// Two boards of one model, and a channel that has no numeric parameter.
cratesim::Crate twinCrate()
{
	cratesim::Crate crate = emptyCrate();
	// Slots 3 and 9 hold the same model; channel 1 of slot 9 then loses all its numeric
	// parameters, so the picker shows it as a childless node.
	crate.slots[3] = cratesim::make_board("R4810", 31);
	crate.slots[9] = cratesim::make_board("R4810", 32);
	auto &params = crate.slots[9]->channels[1].params.params;
	std::erase_if(params, [](const cratesim::Param &p) { return p.desc.type == cratesim::ParamType::numeric; });
	return crate;
}

// The first-column texts of an item's children, in order.
QStringList texts(const QTreeWidgetItem *parent)
{
	QStringList out;
	for (int i = 0; i < parent->childCount(); ++i)
		out.append(parent->child(i)->text(0));
	return out;
}

bool sameImage(const QPixmap &a, const QPixmap &b)
{
	// A null pixmap never matches, so a missing image fails the comparison.
	return !a.isNull() && a.toImage() == b.toImage();
}

} // namespace

// QtTest runs init before and cleanup after each test function; each function gets a freshly
// connected control and an emulated crate, and messages_ collects every message box shown
// meanwhile.
class GraphWindowTest : public QObject
{
	Q_OBJECT

private Q_SLOTS:
	void init();
	void cleanup();

	// the picker
	void treeShowsTheCrate_data();
	void treeShowsTheCrate();
	void nodesCarryTagsImagesAndState();
	void secondShowDoesNotRebuild();
	void unreadableTreeShowsOneMessageAndDoesNotOpen();
	void dragStartsOnlyFromParameterNodes_data();
	void dragStartsOnlyFromParameterNodes();
	void dropOnTheTree_data();
	void dropOnTheTree();
	void imagesAreSixteenSquare();

	// the graph window
	void windowAsDesigned();
	void dropAddsPlotRowAndRecord();
	void axesFollowTheUnits_data();
	void axesFollowTheUnits();
	void removalFreesAtMostOneAxis_data();
	void removalFreesAtMostOneAxis();
	void lastPlotRemovedThenDroppedAgain();
	void dropRestartsEveryHistoryRemovalDoesNot();
	void twelveTakenThirteenthRefused();
	void paletteColoursReusedInOrder();
	void dropsFromOtherSourcesIgnored();
	void deleteWithoutSelectionDoesNothing();
	void failedReadLeavesTheWindowUnchanged_data();
	void failedReadLeavesTheWindowUnchanged();
	void samplingScalesToBaseUnits();
	void disconnectClosesOnlyWindowsWithPlots();
	void autoscaleBoxSwitchesEveryYAxis();
	void resizeLimits_data();
	void resizeLimits();
	void timeLabelsStandApart_data();
	void timeLabelsStandApart();
	void screenshots();

	void realDragFromThePicker();

private:
	void startCrate(cratesim::Crate crate);
	frmGraph *newGraph();
	frmPlotAdd *picker(frmGraph &graph);
	QTreeWidgetItem *node(frmPlotAdd &picker, const Parameter &p);
	void drop(frmGraph &graph, const Parameter &p);
	void dropAll(frmGraph &graph, const Parameters &ps);
	void checkInvariants(const frmGraph &graph);

	std::unique_ptr<cratesim::Emulator> crate_;
	forms::PowerSupply h_;
	std::vector<forms::Message> messages_;
};

namespace {

// Ends the control's session, if it has one (some tests end it themselves).
void endSession(const forms::PowerSupply &h)
{
	// Disconnect throws when there is no session; that case is ignored.
	try {
		h.Disconnect();
	} catch (const std::exception &) {
		// not connected
	}
}

} // namespace

// The session is ended while the old emulator still exists, then a new emulator is started with
// the crate and the control logs in at its address.
void GraphWindowTest::startCrate(cratesim::Crate crate)
{
	endSession(h_);
	crate_.reset();
	crate_ = std::make_unique<cratesim::Emulator>(std::move(crate), cratesim::Credentials{kUser, kPassword});
	crate_->start_in_range(kRange);
	h_.Connect(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), 0,
	           QString::fromStdString(crate_->address()));
}

// The hook is installed first, so any message raised while connecting is captured too.
void GraphWindowTest::init()
{
	messages_.clear();
	forms::setMessageHook([this](const forms::Message &message) { messages_.push_back(message); });
	h_ = forms::PowerSupply::create();
	startCrate(cratesim::builtin_crate());
}

// Loaded forms are deleted first, then any other form still among the top-level windows, such as a
// closed one whose deletion is pending; the session, control, emulator and hook are reset
// afterwards.
void GraphWindowTest::cleanup()
{
	for (forms::Form *form : forms::Form::loadedForms())
		delete form;
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (qobject_cast<forms::Form *>(window))
			delete window;
	}
	endSession(h_);
	h_ = forms::PowerSupply();
	crate_.reset();
	forms::setMessageHook({});
}

frmGraph *GraphWindowTest::newGraph()
{
	// As "&Graph" opens one.
	auto *graph = new frmGraph(h_);
	graph->Show();
	return graph;
}

frmPlotAdd *GraphWindowTest::picker(frmGraph &graph)
{
	// The "&Add ..." handler opens or raises the picker; the picker is then found among the
	// top-level windows, or nullptr when none opened.
	graph.mPlotAdd_Click();
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (auto *found = qobject_cast<frmPlotAdd *>(window))
			return found;
	}
	return nullptr;
}

QTreeWidgetItem *GraphWindowTest::node(frmPlotAdd &picker, const Parameter &p)
{
	// Boards match by their slot tag, channels by their channel tag, and parameters by their text;
	// nullptr when any level is missing.
	QTreeWidget *tree = picker.tvSysTree;
	for (int b = 0; b < tree->topLevelItemCount(); ++b) {
		QTreeWidgetItem *board = tree->topLevelItem(b);
		if (SysTree::Tag(board).toInt() != p.slot)
			continue;
		for (int c = 0; c < board->childCount(); ++c) {
			QTreeWidgetItem *channel = board->child(c);
			if (SysTree::Tag(channel).toInt() != p.channel)
				continue;
			for (int i = 0; i < channel->childCount(); ++i) {
				if (channel->child(i)->text(0) == QLatin1String(p.name))
					return channel->child(i);
			}
		}
	}
	return nullptr;
}

// As a drop of the node on the graph: the node is selected in the tree.
void GraphWindowTest::drop(frmGraph &graph, const Parameter &p)
{
	// The graph's drop handler takes the parameter from the current item of the tree it is given;
	// QVERIFY here leaves only this helper, so the caller's next steps still run.
	frmPlotAdd *from = picker(graph);
	QVERIFY(from != nullptr);
	QTreeWidgetItem *item = node(*from, p);
	QVERIFY2(item != nullptr, p.name);
	from->tvSysTree->setCurrentItem(item);
	graph.Grafico_DragDrop(from->tvSysTree);
}

void GraphWindowTest::dropAll(frmGraph &graph, const Parameters &ps)
{
	for (const Parameter &p : ps)
		drop(graph, p);
}

void GraphWindowTest::checkInvariants(const frmGraph &graph)
{
	// Plot count, record list, chart plots and legend rows must all agree.
	const int count = graph.PlotCount();
	QCOMPARE(graph.PlotList().Count(), count);
	QCOMPARE(graph.Grafico->plotCount(), count);
	QCOMPARE(graph.ListView1->topLevelItemCount(), count);
	const QStringList formats = graph.Grafico->yAxisFormats();
	// A set of the same size as the list means no two Y axes share a format.
	QCOMPARE(QSet<QString>(formats.begin(), formats.end()).size(), formats.size());
	// An empty graph keeps exactly one Y axis.
	if (count == 0) {
		QCOMPARE(formats.size(), 1);
		return;
	}
	QSet<QString> used;
	// Records and plots count from 1, legend rows from 0; each plot sits on its unit's axis and
	// draws in its record's colour.
	for (int i = 1; i <= count; ++i) {
		const auto record = graph.PlotList().Item(i);
		QCOMPARE(graph.ListView1->topLevelItem(i - 1)->text(0), record->ParName());
		QCOMPARE(graph.Grafico->plot(i)->yAxis(), graph.Grafico->yAxisByFormat(record->ParUnit()));
		QCOMPARE(widgets::fromQColor(graph.Grafico->plot(i)->lineColor()), record->Color());
		used.insert(record->ParUnit());
	}
	// As many distinct units as axes means no Y axis is left without a plot.
	QCOMPARE(used.size(), formats.size()); // every Y axis holds a plot
}

// ---- the picker ----

void GraphWindowTest::treeShowsTheCrate_data()
{
	QTest::addColumn<int>("crate");
	QTest::addColumn<QStringList>("boards");
	QTest::addColumn<QList<int>>("slots");

	// The builtin crate has empty slots 3 and 6, which get no node; every other board is listed in
	// slot order, tagged with its slot number.
	QTest::newRow("builtin crate, empty slots left out")
	    << 0 << QStringList{"R4810", "R4311", "R4620", "R4620E", "R2043", "R2044"} << QList<int>{0, 1, 2, 4, 5, 7};
	QTest::newRow("no board: empty tree") << 1 << QStringList{} << QList<int>{};
	QTest::newRow("two boards of one model, told apart by their tags")
	    << 2 << QStringList{"R4810", "R4810"} << QList<int>{3, 9};
}

void GraphWindowTest::treeShowsTheCrate()
{
	QFETCH(int, crate);
	QFETCH(QStringList, boards);
	QFETCH(QList<int>, slots);
	// Row 0 uses the builtin crate that init already started.
	if (crate == 1)
		startCrate(emptyCrate());
	else if (crate == 2)
		startCrate(twinCrate());

	frmPlotAdd *from = picker(*newGraph());
	QVERIFY(from != nullptr);
	QTreeWidget *tree = from->tvSysTree;
	QCOMPARE(tree->topLevelItemCount(), boards.size());
	for (int b = 0; b < boards.size(); ++b) {
		QTreeWidgetItem *board = tree->topLevelItem(b);
		QCOMPARE(board->text(0), boards[b]);
		QCOMPARE(SysTree::Tag(board), QVariant(static_cast<std::int16_t>(slots[b])));
		// A board node has one child for each channel of the emulated board.
		const auto channels = crate_->crate().slots[static_cast<std::size_t>(slots[b])]->channels.size();
		QCOMPARE(board->childCount(), static_cast<int>(channels));
	}
	QVERIFY(messages_.empty());
}

void GraphWindowTest::nodesCarryTagsImagesAndState()
{
	startCrate(twinCrate());
	// The edit changes the emulator's model before the picker reads the crate.
	crate_->edit([](cratesim::Crate &crate) { crate.slots[3]->channels[2].name = "Anode"; });
	frmPlotAdd *from = picker(*newGraph());
	QVERIFY(from != nullptr);
	QCOMPARE(from->windowTitle(), QStringLiteral("Plot add ..."));
	// The picker is a tool window without minimize or maximize buttons.
	QVERIFY(from->windowFlags().testFlag(Qt::Tool));
	QVERIFY(!from->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
	QVERIFY(!from->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

	QTreeWidgetItem *board = from->tvSysTree->topLevelItem(0);
	QVERIFY(board->isExpanded());
	QVERIFY(board->font(0).bold());
	// Board nodes are bold and expanded, and their icon at 16 pixels matches the picker's board
	// image.
	QVERIFY(sameImage(board->icon(0).pixmap(16), from->ListImages(frmPlotAdd::kBoardImage)));

	QTreeWidgetItem *channel = board->child(2);
	QCOMPARE(channel->text(0), QStringLiteral("Anode")); // the name, as the crate reports it
	QCOMPARE(SysTree::Tag(channel), QVariant(static_cast<std::int16_t>(2)));
	QVERIFY(!channel->isExpanded());
	QVERIFY(sameImage(channel->icon(0).pixmap(16), from->ListImages(frmPlotAdd::kChannelImage)));

	// Numeric parameters only, in the crate's order; on/off and status ones get no node.
	QStringList numeric;
	const cratesim::Crate model = crate_->crate();
	for (const cratesim::Param &p : model.slots[3]->channels[2].params.params) {
		if (p.desc.type == cratesim::ParamType::numeric)
			numeric.append(QString::fromStdString(p.desc.name));
	}
	QCOMPARE(texts(channel), numeric);
	QVERIFY(!texts(channel).contains(QStringLiteral("Pw")));
	QVERIFY(!texts(channel).contains(QStringLiteral("Status")));
	for (int i = 0; i < channel->childCount(); ++i) {
		QCOMPARE(SysTree::Tag(channel->child(i)), QVariant(QStringLiteral("Par")));
		QVERIFY(sameImage(channel->child(i)->icon(0).pixmap(16), from->ListImages(frmPlotAdd::kParameterImage)));
	}
	// Only parameter nodes carry "Par".
	QVERIFY(!SysTree::isParameterNode(board));
	QVERIFY(!SysTree::isParameterNode(channel));

	// A channel whose parameters are all on/off or status: a node without children.
	QTreeWidgetItem *bare = from->tvSysTree->topLevelItem(1)->child(1);
	QCOMPARE(SysTree::Tag(bare), QVariant(static_cast<std::int16_t>(1)));
	QCOMPARE(bare->childCount(), 0);
}

void GraphWindowTest::secondShowDoesNotRebuild()
{
	frmGraph *first = newGraph();
	frmGraph *second = newGraph();
	frmPlotAdd *from = picker(*first);
	QVERIFY(from != nullptr);
	QTreeWidgetItem *board = from->tvSysTree->topLevelItem(0);
	// The rename and the cleared request log come after the picker was built, so any rebuild would
	// show up as new requests or a renamed channel.
	crate_->edit([](cratesim::Crate &crate) { crate.slots[0]->channels[0].name = "Renamed"; });
	crate_->clear_requests();

	// Another graph's "&Add ..." brings the same picker to the front, unchanged.
	QCOMPARE(picker(*second), from);
	QCOMPARE(from->tvSysTree->topLevelItem(0), board);
	QCOMPARE(board->child(0)->text(0), QStringLiteral("CH00"));
	QVERIFY(crate_->requests().empty());
	// The picker is either the active form or not active at all.
	QCOMPARE(forms::Form::activeForm() == from || !from->isActiveWindow(), true);

	// Closed and opened again, it reads the crate anew.
	from->close();
	// close() deletes the picker later; waiting until it leaves the top-level list makes the next
	// "&Add ..." build a new one.
	QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().count(from) == 0, 2000);
	frmPlotAdd *again = picker(*first);
	QVERIFY(again != nullptr);
	QCOMPARE(again->tvSysTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Renamed"));
}

void GraphWindowTest::unreadableTreeShowsOneMessageAndDoesNotOpen()
{
	frmGraph *graph = newGraph();
	// With no session the crate cannot be read, so "&Add ..." shows one Critical message and opens
	// nothing.
	h_.Disconnect();
	QCOMPARE(picker(*graph), nullptr);
	QCOMPARE(messages_.size(), std::size_t{1});
	QCOMPARE(messages_[0].icon, forms::MsgIcon::Critical);

	// The next "&Add ..." tries again.
	startCrate(cratesim::builtin_crate());
	QVERIFY(picker(*graph) != nullptr);
	QCOMPARE(messages_.size(), std::size_t{1});
}

void GraphWindowTest::dragStartsOnlyFromParameterNodes_data()
{
	// Depth 0 is the first board, 1 its first channel, 2 that channel's first parameter.
	QTest::addColumn<int>("depth"); // 0 board, 1 channel, 2 parameter
	QTest::addColumn<Qt::MouseButton>("button");
	QTest::addColumn<bool>("drags");

	QTest::newRow("board node, left button") << 0 << Qt::LeftButton << false;
	QTest::newRow("channel node, left button") << 1 << Qt::LeftButton << false;
	QTest::newRow("parameter node, right button") << 2 << Qt::RightButton << false;
	QTest::newRow("parameter node, left button") << 2 << Qt::LeftButton << true;
}

void GraphWindowTest::dragStartsOnlyFromParameterNodes()
{
	QFETCH(int, depth);
	QFETCH(Qt::MouseButton, button);
	QFETCH(bool, drags);

	frmPlotAdd *from = picker(*newGraph());
	QVERIFY(from != nullptr);
	SysTree *tree = from->tvSysTree;
	QTreeWidgetItem *item = tree->topLevelItem(0);
	if (depth > 0) {
		item->setExpanded(true);
		item = item->child(0);
	}
	if (depth > 1) {
		item->setExpanded(true);
		item = item->child(0);
	}
	tree->scrollToItem(item);
	const QPoint at = tree->visualItemRect(item).center();
	QTest::mousePress(tree->viewport(), button, {}, at);
	// The press records the node under the mouse whatever the button.
	QCOMPARE(from->DragNode(), item);
	// The offscreen platform ends a drag at once: InDrag tells that one began.
	QMouseEvent move(QEvent::MouseMove, at + QPoint(0, 3 * QApplication::startDragDistance()),
	                 tree->viewport()->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
	// The move goes three drag distances with the button held, far enough to start a drag; only a
	// left-button press on a parameter node should begin one.
	QApplication::sendEvent(tree->viewport(), &move);
	QCOMPARE(from->InDrag(), drags);
	// A drag that starts shows the dragged node's own image.
	if (drags)
		QVERIFY(sameImage(tree->DragIcon(), tree->nodeImage(item)));
	QTest::mouseRelease(tree->viewport(), button, {}, at);
}

void GraphWindowTest::dropOnTheTree_data()
{
	QTest::addColumn<Parameter>("target"); // slot -1: empty tree space
	QTest::addColumn<bool>("highlightStays");

	// Dropping on a node with the same text as the dragged one keeps both the highlight and the
	// drag state; any other target clears them.
	QTest::newRow("back onto the dragged node") << Parameter{0, 0, "VMon"} << true;
	QTest::newRow("onto another node of the same text") << Parameter{0, 1, "VMon"} << true;
	QTest::newRow("onto a node of another text") << Parameter{0, 0, "IMon"} << false;
	QTest::newRow("onto empty tree space") << Parameter{-1, 0, ""} << false;
}

void GraphWindowTest::dropOnTheTree()
{
	QFETCH(Parameter, target);
	QFETCH(bool, highlightStays);

	frmPlotAdd *from = picker(*newGraph());
	QVERIFY(from != nullptr);
	SysTree *tree = from->tvSysTree;
	const Parameter dragged{0, 0, "VMon"};
	QTreeWidgetItem *source = node(*from, dragged);
	tree->topLevelItem(0)->child(0)->setExpanded(true);
	tree->topLevelItem(0)->child(1)->setExpanded(true);
	tree->setCurrentItem(source);
	from->tvSysTree_MouseDown(Qt::LeftButton);
	// The handlers are called directly; on the offscreen platform the drag returns at once,
	// leaving InDrag set.
	from->tvSysTree_MouseMove(Qt::LeftButton, QPoint()); // offscreen: the drag ends at once
	QVERIFY(from->InDrag());

	QTreeWidgetItem *over = target.slot < 0 ? nullptr : node(*from, target);
	QVERIFY(target.slot < 0 || over != nullptr);
	// With every board collapsed, the bottom of the viewport holds no node.
	if (over == nullptr) { // room below the last node
		for (int b = 0; b < tree->topLevelItemCount(); ++b)
			tree->topLevelItem(b)->setExpanded(false);
	}
	// Empty space is taken 5 pixels from the left and 3 above the viewport's bottom edge.
	const QPoint at = over ? tree->visualItemRect(over).center() : QPoint(5, tree->viewport()->height() - 3);
	// Confirms the point really hits the intended target before the handlers run.
	QCOMPARE(tree->itemAt(at), over);
	from->tvSysTree_DragOver(tree, at);
	QCOMPARE(tree->DropHighlight(), over);
	from->tvSysTree_DragDrop(tree, at);
	QCOMPARE(tree->DropHighlight(), highlightStays ? over : nullptr);
	QCOMPARE(from->InDrag(), highlightStays);
}

void GraphWindowTest::imagesAreSixteenSquare()
{
	frmPlotAdd *from = picker(*newGraph());
	QVERIFY(from != nullptr);
	// Images are numbered from 1 to kImageCount, and each is 16 by 16.
	for (int i = 1; i <= frmPlotAdd::kImageCount; ++i)
		QCOMPARE(from->ListImages(i).size(), QSize(16, 16));
	// The no-drop sign is mostly red.
	const QImage no_drop = from->ListImages(frmPlotAdd::kNoDropImage).toImage();
	int red = 0;
	for (int y = 0; y < 16; ++y) {
		for (int x = 0; x < 16; ++x) {
			const QColor c = no_drop.pixelColor(x, y);
			// Counts pixels that are mostly opaque, strongly red and low in green; more than 40 of
			// the 256 are required.
			red += c.alpha() > 128 && c.red() > 150 && c.green() < 80 ? 1 : 0;
		}
	}
	QVERIFY2(red > 40, qPrintable(QString::number(red)));
	panel_fixture::screenshot(from, "frmPlotAdd");

	// The four images side by side, eight times their size.
	QLabel strip;
	// Four images at 128 pixels with three 8-pixel gaps make a strip 536 wide and 128 high.
	QPixmap images(4 * 16 * 8 + 3 * 8, 16 * 8);
	images.fill(Qt::white);
	QPainter painter(&images);
	for (int i = 0; i < frmPlotAdd::kImageCount; ++i)
		painter.drawPixmap(i * (16 * 8 + 8), 0, from->ListImages(i + 1).scaled(16 * 8, 16 * 8));
	painter.end();
	strip.setPixmap(images);
	strip.resize(images.size());
	panel_fixture::screenshot(&strip, "frmPlotAdd-images");
}

// ---- the graph window ----

void GraphWindowTest::windowAsDesigned()
{
	frmGraph *graph = newGraph();
	QCOMPARE(graph->windowTitle(), QStringLiteral("Graphical representation"));
	QCOMPARE(graph->Label1->text(), QStringLiteral("Legenda"));
	QVERIFY(graph->Label1->font().bold());
	QCOMPARE(graph->ListView1->headerItem()->text(0), QStringLiteral("Param."));
	QCOMPARE(graph->ListView1->headerItem()->text(1), QStringLiteral("Channel"));
	QCOMPARE(graph->ListView1->headerItem()->text(2), QStringLiteral("Bd"));
	QCOMPARE(graph->chkAutoscale->text(), QStringLiteral("Autoscale Y axes"));
	QVERIFY(graph->chkAutoscale->isChecked());
	QCOMPARE(graph->mPlots->title(), QStringLiteral("&Plots"));
	QCOMPARE(graph->mPlotAdd->text(), QStringLiteral("&Add ..."));
	// The sampling timer runs at one tick a second from the window's first show.
	QVERIFY(graph->Timer1.isActive());
	QCOMPARE(graph->Timer1.interval(), 1000);
	// A new graph has the X axis and one Y axis.
	QCOMPARE(graph->Grafico->axisCount(), 2);
	QCOMPARE(graph->Grafico->axis(1)->name(), QStringLiteral("XAxis"));
	QCOMPARE(graph->Grafico->axis(2)->name(), QStringLiteral("YAxis-1"));
	checkInvariants(*graph);
}

void GraphWindowTest::dropAddsPlotRowAndRecord()
{
	crate_->edit([](cratesim::Crate &crate) { crate.slots[5]->channels[3].name = "Cathode"; });
	frmGraph *graph = newGraph();
	drop(*graph, {5, 3, "VMon"});
	QCOMPARE(graph->PlotCount(), std::int16_t{1});
	const auto record = graph->PlotList().Item(1);
	QCOMPARE(record->ParName(), QStringLiteral("VMon"));
	QCOMPARE(record->Channel(), std::int16_t{3});
	QCOMPARE(record->Board(), std::int16_t{5});
	QCOMPARE(record->ParUnit(), kVolts);
	// Colours are held as 0xBBGGRR, so 0x00FF00 is green, which the legend row shows as QColor(0,
	// 255, 0).
	QCOMPARE(record->Color(), 0x00FF00);

	QCOMPARE(graph->Grafico->axis(2)->format(), kVolts);
	// The first drop renames axis 2 from "YAxis-1" to "AsseY-1" and gives it the plot's unit.
	QCOMPARE(graph->Grafico->axis(2)->name(), QStringLiteral("AsseY-1"));
	QCOMPARE(graph->Grafico->plot(1)->yAxis(), graph->Grafico->axis(2));

	const QTreeWidgetItem *row = graph->ListView1->topLevelItem(0);
	QCOMPARE(row->text(0), QStringLiteral("VMon"));
	QCOMPARE(row->text(1), QStringLiteral("Cathode")); // the channel's name, not its number
	QCOMPARE(row->text(2), QStringLiteral("5"));
	QVERIFY(row->font(0).bold());
	QCOMPARE(row->foreground(0).color(), QColor(0, 255, 0));
	checkInvariants(*graph);
	QVERIFY(messages_.empty());
}

void GraphWindowTest::axesFollowTheUnits_data()
{
	QTest::addColumn<Parameters>("drops");
	QTest::addColumn<QStringList>("formats");

	QTest::newRow("same unit shares one axis") << Parameters{{0, 0, "VMon"}, {1, 2, "V0Set"}} << QStringList{kVolts};
	QTest::newRow("another unit adds an axis")
	    << Parameters{{0, 0, "VMon"}, {0, 0, "IMon"}} << QStringList{kVolts, kAmps};
	QTest::newRow("three units, three axes")
	    << Parameters{{0, 0, "IMon"}, {0, 0, "RUp"}, {0, 1, "VMon"}, {0, 1, "IMon"}}
	    << QStringList{kAmps, kVoltsPerSecond, kVolts};
	// Dropping the same parameter twice gives two plots but no second axis.
	QTest::newRow("the same parameter twice") << Parameters{{0, 0, "VMon"}, {0, 0, "VMon"}} << QStringList{kVolts};
}

void GraphWindowTest::axesFollowTheUnits()
{
	QFETCH(Parameters, drops);
	QFETCH(QStringList, formats);
	frmGraph *graph = newGraph();
	dropAll(*graph, drops);
	QCOMPARE(graph->PlotCount(), static_cast<std::int16_t>(drops.size()));
	// Y axes appear in the order their units were first dropped.
	QCOMPARE(graph->Grafico->yAxisFormats(), formats);
	QCOMPARE(graph->Grafico->axis(2)->name(), QStringLiteral("AsseY-1"));
	checkInvariants(*graph);
}

void GraphWindowTest::removalFreesAtMostOneAxis_data()
{
	QTest::addColumn<Parameters>("drops");
	QTest::addColumn<int>("row"); // from 1
	QTest::addColumn<QStringList>("formats");

	QTest::newRow("unit still used: no axis goes")
	    << Parameters{{0, 0, "VMon"}, {0, 1, "VMon"}, {0, 0, "IMon"}} << 1 << QStringList{kVolts, kAmps};
	QTest::newRow("last plot of a unit: its axis goes")
	    << Parameters{{0, 0, "VMon"}, {0, 0, "IMon"}, {0, 1, "VMon"}} << 2 << QStringList{kVolts};
	QTest::newRow("last plot of the first axis' unit")
	    << Parameters{{0, 0, "VMon"}, {0, 0, "IMon"}, {0, 0, "RUp"}} << 1 << QStringList{kAmps, kVoltsPerSecond};
	QTest::newRow("last plot: the one Y axis stays") << Parameters{{0, 0, "IMon"}} << 1 << QStringList{kAmps};
}

void GraphWindowTest::removalFreesAtMostOneAxis()
{
	QFETCH(Parameters, drops);
	QFETCH(int, row);
	QFETCH(QStringList, formats);
	frmGraph *graph = newGraph();
	dropAll(*graph, drops);
	QTreeWidgetItem *gone = graph->ListView1->topLevelItem(row - 1);
	// The record expected at position 1 afterwards: removing row 1 moves record 2 up; removing any
	// other row leaves record 1 in place.
	const auto kept = graph->PlotList().Item(row == 1 && drops.size() > 1 ? 2 : 1);
	graph->ListView1->setCurrentItem(gone);
	graph->ListView1->setFocus();
	// A real Delete key on the focused legend removes the current row.
	QTest::keyClick(graph->ListView1, Qt::Key_Delete);

	QCOMPARE(graph->PlotCount(), static_cast<std::int16_t>(drops.size() - 1));
	QCOMPARE(graph->Grafico->yAxisFormats(), formats);
	if (graph->PlotCount() > 0)
		QCOMPARE(graph->PlotList().Item(1), kept);
	checkInvariants(*graph);
}

void GraphWindowTest::lastPlotRemovedThenDroppedAgain()
{
	frmGraph *graph = newGraph();
	drop(*graph, {0, 0, "IMon"});
	graph->ListView1->setCurrentItem(graph->ListView1->topLevelItem(0));
	// ListView1_KeyUp is the handler the Delete key reaches, called here directly.
	graph->ListView1_KeyUp(Qt::Key_Delete);
	QCOMPARE(graph->Grafico->axisCount(), 2); // the X axis and one Y axis

	// Like the first drop of a new window: axis 2, renamed to the new unit.
	drop(*graph, {0, 0, "VMon"});
	QCOMPARE(graph->Grafico->axisCount(), 2);
	QCOMPARE(graph->Grafico->axis(2)->format(), kVolts);
	QCOMPARE(graph->Grafico->axis(2)->name(), QStringLiteral("AsseY-1"));
	// The drop after the last removal starts over: one Y axis, renamed to the new unit, and the
	// palette's first colour.
	QCOMPARE(graph->PlotList().Item(1)->Color(), 0x00FF00);
	checkInvariants(*graph);
}

void GraphWindowTest::dropRestartsEveryHistoryRemovalDoesNot()
{
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}, {0, 1, "VMon"}});
	graph->Timer1_Timer();
	graph->Timer1_Timer();
	// Two ticks give every plot two samples.
	QCOMPARE(graph->Grafico->plot(1)->values().size(), std::size_t{2});
	QCOMPARE(graph->Grafico->plot(2)->values().size(), std::size_t{2});

	// A drop clears the history of every plot.
	drop(*graph, {0, 0, "IMon"});
	for (int i = 1; i <= 3; ++i)
		QCOMPARE(graph->Grafico->plot(i)->values().size(), std::size_t{0});

	graph->Timer1_Timer();
	graph->ListView1->setCurrentItem(graph->ListView1->topLevelItem(1));
	graph->ListView1_KeyUp(Qt::Key_Delete);
	// Removing row 2 leaves the other two plots with their single sample.
	QCOMPARE(graph->Grafico->plot(1)->values().size(), std::size_t{1});
	QCOMPARE(graph->Grafico->plot(2)->values().size(), std::size_t{1});
	checkInvariants(*graph);
}

void GraphWindowTest::twelveTakenThirteenthRefused()
{
	frmGraph *graph = newGraph();
	// Channels 0 to 10 give 11 plots, one fewer than the limit.
	for (std::int16_t ch = 0; ch < 11; ++ch)
		drop(*graph, {0, ch, "VMon"});
	frmPlotAdd *from = picker(*graph);
	SysTree *tree = from->tvSysTree;
	const QPixmap node_image = tree->nodeImage(node(*from, {0, 11, "VMon"}));
	// The drag icon is set to the node's image; DragOver keeps it while there is room and swaps in
	// the no-drop image at 12 plots.
	tree->setDragIcon(node_image);
	graph->Grafico_DragOver(tree); // 11 plots: room for one more
	QVERIFY(sameImage(tree->DragIcon(), node_image));

	drop(*graph, {0, 11, "VMon"});
	QCOMPARE(graph->PlotCount(), std::int16_t{12});
	for (int i = 1; i <= 12; ++i)
		QCOMPARE(graph->PlotList().Item(i)->Color(), plots::Lib::Colors[static_cast<std::size_t>(i - 1)]);

	graph->Grafico_DragOver(tree);
	QVERIFY(sameImage(tree->DragIcon(), from->ListImages(frmPlotAdd::kNoDropImage)));
	// A drop past 12 plots is refused without a message, and its unit gets no axis.
	drop(*graph, {0, 0, "IMon"});
	QCOMPARE(graph->PlotCount(), std::int16_t{12});
	QCOMPARE(graph->Grafico->yAxisFormats(), QStringList{kVolts});
	checkInvariants(*graph);
	QVERIFY(messages_.empty());
}

void GraphWindowTest::paletteColoursReusedInOrder()
{
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}, {0, 1, "VMon"}, {0, 2, "VMon"}});
	// 0x0000FF is red in 0xBBGGRR order.
	QCOMPARE(graph->PlotList().Item(3)->Color(), 0x0000FF); // red
	graph->ListView1->setCurrentItem(graph->ListView1->topLevelItem(0));
	graph->ListView1_KeyUp(Qt::Key_Delete);
	drop(*graph, {0, 3, "VMon"});
	// After the green first plot is removed, new drops take the palette from its first entry
	// again.
	QCOMPARE(graph->PlotList().Item(3)->Color(), 0x00FF00); // green again
	drop(*graph, {0, 4, "VMon"});
	QCOMPARE(graph->PlotList().Item(4)->Color(), 0xFF0000); // then blue
	checkInvariants(*graph);
}

void GraphWindowTest::dropsFromOtherSourcesIgnored()
{
	frmGraph *graph = newGraph();
	frmPlotAdd *from = picker(*graph);
	from->tvSysTree->setCurrentItem(node(*from, {0, 0, "VMon"}));
	QTreeWidget other;
	other.setObjectName(QStringLiteral("tvSysTree"));
	// Only the picker's own tree is accepted, not another tree with the same object name, the
	// legend or a null source; with a channel node current, the picker's tree offers nothing
	// either.
	graph->Grafico_DragDrop(&other); // a tree of that name, but not the picker's
	graph->Grafico_DragDrop(graph->ListView1);
	graph->Grafico_DragDrop(nullptr);
	// The picker's tree with a channel node selected offers no parameter.
	from->tvSysTree->setCurrentItem(from->tvSysTree->topLevelItem(0)->child(0));
	graph->Grafico_DragDrop(from->tvSysTree);
	QCOMPARE(graph->PlotCount(), std::int16_t{0});
	checkInvariants(*graph);
	QVERIFY(messages_.empty());
}

void GraphWindowTest::deleteWithoutSelectionDoesNothing()
{
	frmGraph *graph = newGraph();
	// Delete on an empty legend, Delete with nothing selected, and Backspace on a selected row all
	// leave the graph as it is.
	graph->ListView1_KeyUp(Qt::Key_Delete); // empty legend
	drop(*graph, {0, 0, "VMon"});
	graph->ListView1->clearSelection();
	graph->ListView1_KeyUp(Qt::Key_Delete);
	graph->ListView1->setCurrentItem(graph->ListView1->topLevelItem(0));
	graph->ListView1_KeyUp(Qt::Key_Backspace);
	QCOMPARE(graph->PlotCount(), std::int16_t{1});
	checkInvariants(*graph);
}

void GraphWindowTest::failedReadLeavesTheWindowUnchanged_data()
{
	QTest::addColumn<bool>("disconnect");
	QTest::newRow("link gone: the unit read fails") << true;
	QTest::newRow("channel name refused") << false;
}

void GraphWindowTest::failedReadLeavesTheWindowUnchanged()
{
	QFETCH(bool, disconnect);
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}});
	graph->Timer1_Timer();
	frmPlotAdd *from = picker(*graph);
	from->tvSysTree->setCurrentItem(node(*from, {0, 1, "IMon"}));
	// The drop fails in one of two ways: the link is gone, or the crate refuses the channel-name
	// request on every try.
	if (disconnect)
		h_.Disconnect();
	else
		crate_->add_fault(refusal("GETCHNAME"));
	// A tick that falls due while the message is open waits for the next second.
	forms::setMessageHook([this, graph](const forms::Message &message) {
		messages_.push_back(message);
		graph->Timer1_Timer();
	});
	graph->Grafico_DragDrop(from->tvSysTree);
	// The plain hook goes back before the checks, so no later message starts another tick.
	forms::setMessageHook([this](const forms::Message &message) { messages_.push_back(message); });

	QCOMPARE(messages_.size(), std::size_t{1});
	// The message names the parameter whose drop failed.
	QVERIFY(messages_[0].prompt.contains(QStringLiteral("IMon")));
	QCOMPARE(graph->PlotCount(), std::int16_t{1});
	QCOMPARE(graph->Grafico->yAxisFormats(), QStringList{kVolts});
	QCOMPARE(graph->Grafico->plot(1)->values().size(), std::size_t{1}); // history kept
	checkInvariants(*graph);

	if (!disconnect) { // the program goes on: the next drop works
		crate_->clear_faults();
		// Once the faults are cleared, the same selection drops normally.
		graph->Grafico_DragDrop(from->tvSysTree);
		QCOMPARE(graph->PlotCount(), std::int16_t{2});
		checkInvariants(*graph);
	} else { // the tick that waited fails at the next second, with a message of its own
		// A QPointer becomes null when the window deletes itself after the failed tick.
		const QPointer<frmGraph> watched(graph);
		graph->Timer1_Timer();
		QCOMPARE(messages_.size(), std::size_t{2});
		QCOMPARE(messages_[1].prompt, QStringLiteral("Board removed"));
		QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 2000);
	}
}

void GraphWindowTest::samplingScalesToBaseUnits()
{
	crate_->edit([](cratesim::Crate &crate) {
		// Values are set in the crate's display units; IMon is in microamperes.
		crate.slots[0]->channels[0].params.find("VMon")->set_scaled(1234.5);
		crate.slots[0]->channels[0].params.find("IMon")->set_scaled(250.0); // microamperes
	});
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}, {0, 0, "IMon"}});
	graph->Timer1_Timer();
	QCOMPARE(graph->Grafico->plot(1)->values(), std::vector<double>{1234.5});
	const std::vector<double> amps = graph->Grafico->plot(2)->values();
	QCOMPARE(amps.size(), std::size_t{1});
	// The reading times 10 to the -6 as a single float, a single-precision
	// product (in double precision it would come out 2.4999999937e-4).
	QCOMPARE(amps[0], static_cast<double>(250.0f * static_cast<float>(1e-6)));
}

void GraphWindowTest::disconnectClosesOnlyWindowsWithPlots()
{
	QPointer<frmGraph> plotted = newGraph();
	QPointer<frmGraph> empty = newGraph();
	drop(*plotted, {0, 0, "VMon"});
	h_.Disconnect();
	// Only the window with plots reads the crate, so only it fails: one message, and it closes;
	// the empty window stays open and keeps ticking.
	plotted->Timer1_Timer();
	empty->Timer1_Timer();
	QCOMPARE(messages_.size(), std::size_t{1});
	QCOMPARE(messages_[0].prompt, QStringLiteral("Board removed"));
	QCOMPARE(messages_[0].title, QStringLiteral("Attention"));
	QCOMPARE(messages_[0].icon, forms::MsgIcon::Critical);
	QTRY_VERIFY_WITH_TIMEOUT(plotted.isNull(), 2000);
	QVERIFY(!empty.isNull());
	QVERIFY(empty->isVisible());
	QVERIFY(empty->Timer1.isActive());
}

void GraphWindowTest::autoscaleBoxSwitchesEveryYAxis()
{
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}, {0, 0, "IMon"}});
	// Clicking the checked box turns autoscale off on every Y axis, and an axis added afterwards
	// takes the box's state.
	graph->chkAutoscale->click();
	QVERIFY(!graph->Grafico->axis(2)->autoScale());
	QVERIFY(!graph->Grafico->axis(3)->autoScale());
	drop(*graph, {0, 0, "RUp"}); // a new axis follows the box
	QVERIFY(!graph->Grafico->axis(4)->autoScale());
	graph->chkAutoscale->click();
	for (int a = 2; a <= 4; ++a)
		QVERIFY(graph->Grafico->axis(a)->autoScale());
}

void GraphWindowTest::resizeLimits_data()
{
	QTest::addColumn<int>("width");  // pixels
	QTest::addColumn<int>("height"); // pixels
	QTest::addColumn<bool>("graphFollowsWidth");

	QTest::newRow("wider and taller") << 900 << 500 << true;
	// The window may not be shorter than 5220 twips, so the 200-pixel height springs back.
	QTest::newRow("below 5220 twips high springs back") << 700 << 200 << true;
	QTest::newRow("narrower than the legend keeps the graph's width") << 120 << 420 << false;
}

void GraphWindowTest::resizeLimits()
{
	QFETCH(int, width);
	QFETCH(int, height);
	QFETCH(bool, graphFollowsWidth);
	frmGraph *graph = newGraph();
	QVERIFY(QTest::qWaitForWindowExposed(graph));
	const int graph_width = graph->Grafico->width();
	graph->resize(width, height);
	// 5220 twips divided by 15 is 348 pixels.
	const int minimum = 5220 / 15;
	QTRY_VERIFY_WITH_TIMEOUT(graph->frameGeometry().height() >= minimum, 2000);
	// The chart always fills the client's height; its width follows the window only while the
	// window is wider than the legend.
	QTRY_COMPARE_WITH_TIMEOUT(graph->Grafico->height(), graph->client()->height(), 2000);
	if (graphFollowsWidth)
		QCOMPARE(graph->Grafico->width(), graph->client()->width() - graph->ListView1->width());
	else
		QCOMPARE(graph->Grafico->width(), graph_width);
	// The legend, its heading and the check box keep their places.
	QCOMPARE(graph->ListView1->geometry(), QRect(0, 16, 173, 265));
	QCOMPARE(graph->Grafico->x(), 172);
}

void GraphWindowTest::timeLabelsStandApart_data()
{
	// An invalid QSize leaves the window at its design size.
	QTest::addColumn<QSize>("size"); // pixels; empty: the design size
	QTest::addColumn<Parameters>("drops");
	QTest::addColumn<int>("atLeast"); // labels

	const Parameters one{{0, 0, "VMon"}};
	const Parameters two{{0, 0, "VMon"}, {0, 0, "IMon"}};
	const Parameters three{{0, 0, "VMon"}, {0, 0, "IMon"}, {0, 0, "RUp"}};
	QTest::newRow("design size, no plot") << QSize() << Parameters{} << 2;
	QTest::newRow("design size, one Y axis") << QSize() << one << 2;
	QTest::newRow("design size, two Y axes") << QSize() << two << 2;
	QTest::newRow("design size, three Y axes") << QSize() << three << 2;
	QTest::newRow("wide, two Y axes") << QSize(1400, 600) << two << 8;
	QTest::newRow("narrow, three Y axes") << QSize(420, 360) << three << 1;
}

// With two Y axes at the design size, the time labels must not run into
// each other ("03:01:0003:02:00").
void GraphWindowTest::timeLabelsStandApart()
{
	QFETCH(QSize, size);
	QFETCH(Parameters, drops);
	QFETCH(int, atLeast);
	frmGraph *graph = newGraph();
	dropAll(*graph, drops);
	if (size.isValid())
		graph->resize(size);
	QVERIFY(QTest::qWaitForWindowExposed(graph));
	// One tick gives the X axis a point to label.
	graph->Timer1_Timer();
	widgets::StripChart &chart = *graph->Grafico;
	QTRY_VERIFY_WITH_TIMEOUT(!chart.axis(1)->labels().empty(), 2000);
	QTest::qWait(50); // the replots queued by the resize and the point
	const std::vector<widgets::StripChart::Axis::Label> labels = chart.axis(1)->labels();
	QVERIFY2(static_cast<int>(labels.size()) >= atLeast, qPrintable(QString::number(labels.size())));
	const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
	for (std::size_t i = 0; i < labels.size(); ++i) {
		QVERIFY2(time.match(labels[i].text).hasMatch(), qPrintable(labels[i].text));
		QVERIFY(labels[i].from >= 0);
		QVERIFY(labels[i].to <= chart.width());
		if (i > 0)
			QVERIFY2(labels[i - 1].to < labels[i].from, qPrintable(labels[i - 1].text + labels[i].text));
	}
	// The picture is named after the data tag, with spaces turned into dashes.
	panel_fixture::screenshot(graph,
	                          QStringLiteral("frmGraph-time-%1").arg(QTest::currentDataTag()).replace(u' ', u'-'));
}

void GraphWindowTest::screenshots()
{
	if (qEnvironmentVariableIsEmpty("VOLTARYX_SCREENSHOTS"))
		QSKIP("set VOLTARYX_SCREENSHOTS to a folder for pictures");
	crate_->edit([](cratesim::Crate &crate) {
		auto &params = crate.slots[0]->channels[0].params;
		params.find("V0Set")->set_scaled(1500.0);
		params.find("RUp")->set_scaled(50.0);
		params.find("Pw")->value = 1;
		crate.slots[0]->channels[0].load_ohms = 2.0e6;
		crate.slots[0]->channels[1].name = "Drift";
	});
	// With simulation on, readings change over time, so the traces are not flat.
	crate_->set_simulation(true);
	frmGraph *graph = newGraph();
	dropAll(*graph, {{0, 0, "VMon"}, {0, 1, "VMon"}, {0, 0, "IMon"}});
	frmPlotAdd *from = picker(*graph);
	from->tvSysTree->topLevelItem(0)->child(0)->setExpanded(true);
	graph->resize(900, 480);
	graph->raise();
	// Real ticks, a second apart, so that the traces have a length.
	for (int i = 0; i < 30; ++i)
		QTest::qWait(1000);
	QCOMPARE(graph->Grafico->yAxisFormats(), (QStringList{kVolts, kAmps}));
	QVERIFY(graph->Grafico->plot(1)->values().size() > 20);
	panel_fixture::screenshot(graph, "frmGraph");
	panel_fixture::screenshot(from, "frmPlotAdd-open");
}

// ---- a real drag on a real X server ----

void GraphWindowTest::realDragFromThePicker()
{
	if (QGuiApplication::platformName() != QLatin1String("xcb"))
		QSKIP("a real drag needs an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb");
	frmGraph *graph = newGraph();
	graph->move(400, 0);
	frmPlotAdd *from = picker(*graph);
	QVERIFY(from != nullptr);
	from->move(0, 0);
	QVERIFY(QTest::qWaitForWindowExposed(graph));
	QVERIFY(QTest::qWaitForWindowExposed(from));

	SysTree *tree = from->tvSysTree;
	QTreeWidgetItem *item = node(*from, {0, 0, "VMon"});
	tree->topLevelItem(0)->child(0)->setExpanded(true);
	tree->scrollToItem(item);
	QTest::qWait(100);
	const QPoint press = tree->viewport()->mapTo(from, tree->visualItemRect(item).center());
	// The drop point is the chart's centre, in the graph window's coordinates.
	const QPoint target = graph->Grafico->mapTo(graph, graph->Grafico->rect().center());

	// The drag runs its own event loop from the first move: the rest of the
	// gesture is played from inside it.
	bool played = false;
	// The first move past the drag distance starts a drag that runs its own event loop; this timer
	// fires inside that loop and plays the rest of the gesture.
	QTimer::singleShot(300, graph, [&] {
		// Back over the dragged node, which becomes the drop highlight, then out of the tree.
		for (int step = 0; step <= 3; ++step) {
			QTest::mouseMove(from->windowHandle(), press + QPoint(step, 0));
			QTest::qWait(30);
		}
		QWindow *window = graph->windowHandle();
		for (int step = 0; step <= 10; ++step) {
			QTest::mouseMove(window, target + QPoint(step - 10, 0));
			QTest::qWait(30);
		}
		QTest::mouseRelease(window, Qt::LeftButton, {}, target);
		played = true;
	});
	QTest::mousePress(from->windowHandle(), Qt::LeftButton, {}, press);
	QTest::mouseMove(from->windowHandle(), press + QPoint(0, 4 * QApplication::startDragDistance()));
	// Waits until the played gesture has finished, or fails after five seconds.
	QTRY_VERIFY_WITH_TIMEOUT(played, 5000);

	QCOMPARE(graph->PlotCount(), std::int16_t{1});
	QCOMPARE(graph->PlotList().Item(1)->ParName(), QStringLiteral("VMon"));
	QCOMPARE(graph->PlotList().Item(1)->Board(), std::int16_t{0});
	QCOMPARE(graph->PlotList().Item(1)->Channel(), std::int16_t{0});
	// A drop on the graph does not end the picker's drag state, and its highlight stays on the
	// node it left.
	QVERIFY(from->InDrag());               // the picker is not told of a drop elsewhere
	QCOMPARE(tree->DropHighlight(), item); // leaving the tree left it
	checkInvariants(*graph);
}

int main(int argc, char *argv[])
{
	// Runs the test class through the fixture with a setup step that calls plots::Lib::InitGlobals
	// on the QApplication.
	return panel_fixture::runWindowTests<GraphWindowTest>(argc, argv,
	                                                      [](QApplication &) { plots::Lib::InitGlobals(); });
}

#include "GraphWindowTest.moc"
