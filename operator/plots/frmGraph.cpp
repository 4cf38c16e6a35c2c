/*
 * Builds the graph window and keeps four views of one plot list in step: PlotList_, the strip
 * chart's plots and Y axes, the legend rows and PlotCount_. A drop from the picker's tree reads
 * the unit and the channel name first; addPlot then picks or adds a Y axis and appends to all
 * four. The Delete key removes one position from all four and drops any axis FreedYAxis names.
 * Each tick reads every plotted parameter through TickGuard, which holds ticks off while a
 * handler's message is open and ends the window on a failed read.
 */
#include "plots/frmGraph.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "plots/ControlReads.h"
#include "plots/GraphAxes.h"
#include "plots/Lib.h"
#include "plots/frmPlotAdd.h"
#include "widgets/OleColor.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>

#include <vector>

namespace voltaryx::plots {
namespace {

const QString kCaption = QStringLiteral("Graphical representation");
const QString kFirstAxisName = QStringLiteral("AsseY-1");

// Design geometry (twips).
constexpr int kClientWidth = 8175;
constexpr int kClientHeight = 5205;
const QRect kLabel1 = forms::twipsRect(60, 0, 2115, 255);
const QRect kListView1 = forms::twipsRect(0, 240, 2595, 3975);
const QRect kChkAutoscale = forms::twipsRect(60, 4260, 2055, 255);
const QRect kGrafico = forms::twipsRect(2580, -60, 5295, 3915);
// Widths of the legend's columns "Param.", "Channel", "Bd" (twips).
constexpr int kParamColumn = 900;
constexpr int kChannelColumn = 1140;
constexpr int kBoardColumn = 450;

// The legend's rows are written in the palette colours, which are bright:
// it gets the chart's dark ground.
const QColor kLegendGround(16, 16, 16);
const QColor kLegendText(215, 215, 215);

} // namespace

frmGraph::frmGraph(forms::PowerSupply &h)
    : Label1(new QLabel(QStringLiteral("Legenda"), client())), ListView1(new QTreeWidget(client())),
      chkAutoscale(new QCheckBox(QStringLiteral("Autoscale Y axes"), client())),
      Grafico(new widgets::StripChart(client())), h_(h)
{
	setWindowTitle(kCaption);

	QFont bold = Label1->font();
	bold.setBold(true);
	Label1->setFont(bold);
	Label1->setGeometry(kLabel1);

	ListView1->setObjectName(QStringLiteral("ListView1"));
	ListView1->setGeometry(kListView1);
	ListView1->setHeaderLabels({QStringLiteral("Param."), QStringLiteral("Channel"), QStringLiteral("Bd")});
	ListView1->setRootIsDecorated(false);
	ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
	ListView1->setColumnWidth(0, forms::twipsToPixels(kParamColumn));
	ListView1->setColumnWidth(1, forms::twipsToPixels(kChannelColumn));
	ListView1->setColumnWidth(2, forms::twipsToPixels(kBoardColumn));
	QPalette legend = ListView1->palette();
	legend.setColor(QPalette::Base, kLegendGround);
	legend.setColor(QPalette::Text, kLegendText);
	ListView1->setPalette(legend);
	ListView1->installEventFilter(this);

	chkAutoscale->setGeometry(kChkAutoscale);
	chkAutoscale->setChecked(true);
	connect(chkAutoscale, &QCheckBox::clicked, this,
	        [this] { forms::Guarded(this, [this] { chkAutoscale_Click(); }); });

	Grafico->setObjectName(QStringLiteral("Grafico"));
	Grafico->setGeometry(kGrafico);
	Grafico->axis(1)->setName(QStringLiteral("XAxis"));
	Grafico->axis(2)->setName(QStringLiteral("YAxis-1"));
	Grafico->setAcceptDrops(true);
	Grafico->installEventFilter(this);

	mPlots = menuBar()->addMenu(QStringLiteral("&Plots"));
	mPlotAdd = mPlots->addAction(QStringLiteral("&Add ..."));
	connect(mPlotAdd, &QAction::triggered, this, [this] { forms::Guarded(this, [this] { mPlotAdd_Click(); }); });

	Timer1.setInterval(kSamplingInterval);
	// The timer is only configured here; Form_Load starts it, so no tick runs before the window
	// loads.
	connect(&Timer1, &QTimer::timeout, this, &frmGraph::Timer1_Timer);

	setClientSize(kClientWidth, kClientHeight);
}

frmGraph::~frmGraph() = default;

void frmGraph::Form_Load()
{
	PlotCount_ = 0;
	Timer1.start();
}

bool frmGraph::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == Grafico) {
		switch (event->type()) {
		case QEvent::DragEnter: {
			// Only a drag from the picker's tree gets the moves and the drop.
			auto *enter = static_cast<QDragEnterEvent *>(event);
			if (frmPlotAdd::ofTree(enter->source()))
				enter->acceptProposedAction();
			else
				enter->ignore();
			return true;
		}
		case QEvent::DragMove: {
			auto *move = static_cast<QDragMoveEvent *>(event);
			Grafico_DragOver(move->source());
			// With 12 plots the move is refused, so no drop is offered; Grafico_DragOver also
			// switches the picker's drag icon to the no-drop image.
			if (PlotCount_ < MaxPlots)
				move->acceptProposedAction();
			else
				move->ignore();
			return true;
		}
		case QEvent::Drop: {
			auto *drop = static_cast<QDropEvent *>(event);
			// The drop is accepted even when Grafico_DragDrop adds nothing, because that method
			// repeats its own checks.
			forms::Guarded(this, [this, drop] { Grafico_DragDrop(drop->source()); });
			drop->acceptProposedAction();
			return true;
		}
		default: break;
		}
	} else if (watched == ListView1 && event->type() == QEvent::KeyRelease) {
		const auto *key = static_cast<QKeyEvent *>(event);
		// Auto-repeat releases are skipped, so holding Delete removes one plot, not several.
		if (!key->isAutoRepeat())
			forms::Guarded(this, [this, key] { ListView1_KeyUp(key->key()); });
	}
	return forms::Form::eventFilter(watched, event);
}

void frmGraph::Grafico_DragDrop(QObject *Source)
{
	const frmPlotAdd *picker = frmPlotAdd::ofTree(Source);
	// While a message of this window is open, a drop changes nothing.
	if (picker == nullptr || PlotCount_ >= MaxPlots || guard_.messageOpen())
		return;
	const QTreeWidgetItem *node = picker->tvSysTree->SelectedItem();
	// Only a parameter node two levels deep is taken: its parent is the channel and the
	// grandparent the board, whose tags hold their numbers.
	if (!SysTree::isParameterNode(node) || node->parent() == nullptr || node->parent()->parent() == nullptr)
		return;

	HVPlot plot;
	plot.setParName(node->text(0));
	plot.setChannel(static_cast<std::int16_t>(SysTree::Tag(node->parent()).toInt()));
	plot.setBoard(static_cast<std::int16_t>(SysTree::Tag(node->parent()->parent()).toInt()));
	// The colour is chosen before the plot joins PlotList_, so it is the first palette colour no
	// current plot uses.
	plot.setColor(Lib::NextFreeColor(PlotList_));

	// Both reads come first: when one fails, nothing has changed yet.
	QString unit;
	QString channel_name;
	try {
		unit = h_.ParameterProperty<QString>(plot.Board(), plot.ParName(), QStringLiteral("Unit"), plot.Channel());
		channel_name = h_.ChannelName(plot.Board(), plot.Channel());
	} catch (const std::exception &failure) {
		// The Message pauses Timer1 while the report is open, so no tick can close the window
		// under it; Timer1 resumes afterwards.
		const TickGuard::Message open(guard_);
		forms::ReportFailure(this,
		                     QStringLiteral("%1 of channel %2 in slot %3 could not be added to the graph.")
		                         .arg(plot.ParName())
		                         .arg(plot.Channel())
		                         .arg(plot.Board()),
		                     QStringLiteral("Check the connection to the crate and the board, then drop it again."),
		                     failure, kCaption, forms::MsgIcon::Exclamation);
		return;
	}
	plot.setParUnit(ParUnitOf(unit));
	addPlot(plot, channel_name);
}

void frmGraph::addPlot(const HVPlot &plot, const QString &channel_name)
{
	// The axis is chosen before Add, so ChooseYAxis sees the formats and the plot count from
	// before this plot.
	const YAxisChoice choice = ChooseYAxis(Grafico->yAxisFormats(), PlotCount_ > 0, plot.ParUnit());
	PlotList_.Add(plot.ParName(), plot.Channel(), plot.Board(), plot.ParUnit(), plot.Color());

	widgets::StripChart::Axis *axis = nullptr;
	switch (choice.kind) {
	// The first plot takes over the existing axis at choice.position, giving it this plot's unit
	// format and the autoscale setting.
	case YAxisChoice::Kind::First:
		axis = Grafico->axis(choice.position);
		axis->setAutoScale(chkAutoscale->isChecked());
		axis->setFormat(plot.ParUnit());
		axis->setName(kFirstAxisName);
		break;
	case YAxisChoice::Kind::New:
		// For New, an axis is appended with this plot's unit as its format and the current
		// autoscale setting.
		axis = Grafico->addAxis();
		axis->setAutoScale(chkAutoscale->isChecked());
		axis->setFormat(plot.ParUnit());
		break;
	case YAxisChoice::Kind::Shared: axis = Grafico->axis(choice.position); break;
	}

	// Every history starts again from the next tick.
	Grafico->clearData();
	// One QColor is used both for the chart line and for the legend text, so a row matches its
	// line.
	const QColor color = widgets::toQColor(plot.Color(), palette());
	widgets::StripChart::Plot *line = Grafico->addPlot();
	line->setYAxis(axis);
	line->setLineColor(color);

	// The channel column shows the name read from the crate, not the channel number.
	auto *row = new QTreeWidgetItem(QStringList{plot.ParName(), channel_name, QString::number(plot.Board())});
	QFont bold = row->font(0);
	bold.setBold(true);
	row->setFont(0, bold);
	row->setForeground(0, color);
	ListView1->addTopLevelItem(row);

	++PlotCount_;
}

void frmGraph::Grafico_DragOver(QObject *Source)
{
	if (PlotCount_ <= MaxPlots - 1)
		return;
	const frmPlotAdd *picker = frmPlotAdd::ofTree(Source);
	if (picker != nullptr)
		picker->tvSysTree->setDragIcon(picker->ListImages(frmPlotAdd::kNoDropImage));
}

void frmGraph::ListView1_KeyUp(int KeyCode)
{
	if (KeyCode != Qt::Key_Delete || ListView1->topLevelItemCount() < 1 || guard_.messageOpen())
		return;
	const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
	if (selected.isEmpty())
		return;
	// The row index is 0-based, while plot positions count from 1, hence the + 1.
	removePlot(ListView1->indexOfTopLevelItem(selected.first()) + 1);
}

void frmGraph::removePlot(int position)
{
	QStringList remaining;
	// The units of every plot except the one going are collected first, so FreedYAxis judges the
	// axes as they will be after the removal.
	for (int i = 1; i <= PlotList_.Count(); ++i) {
		if (i != position)
			remaining.append(PlotList_.Item(i)->ParUnit());
	}
	const std::optional<int> freed = FreedYAxis(Grafico->yAxisFormats(), remaining);

	// One position names the chart plot and the list entry; the legend row sits at position - 1.
	Grafico->removePlot(Grafico->plot(position));
	delete ListView1->takeTopLevelItem(position - 1);
	PlotList_.Remove(position);
	// The freed axis is removed only after the plot on it has left the chart.
	if (freed)
		Grafico->removeAxis(*freed);
	--PlotCount_;
}

void frmGraph::chkAutoscale_Click()
{
	// Axis 1 is the X axis, so the loop starts at 2 and covers every Y axis.
	for (int a = 2; a <= Grafico->axisCount(); ++a)
		Grafico->axis(a)->setAutoScale(chkAutoscale->isChecked());
}

void frmGraph::mPlotAdd_Click()
{
	frmPlotAdd::ShowPicker(h_, this);
}

void frmGraph::Timer1_Timer()
{
	if (PlotCount_ < 1)
		return;
	guard_.tick([this] {
		// There is one value per plot, in list order; this relies on PlotCount_ matching
		// PlotList_.Count(), which addPlot and removePlot keep.
		std::vector<double> values(static_cast<std::size_t>(PlotCount_));
		std::size_t k = 0;
		for (const auto &p : PlotList_)
			values[k++] = readInBaseUnits(h_, p->Board(), p->ParName(), p->Channel());
		// A read that throws a std::exception stops before chart, so a tick feeds all values or
		// none; the guard then ends the window.
		Grafico->chart(values);
	});
}

void frmGraph::resizeEvent(QResizeEvent *event)
{
	forms::Form::resizeEvent(event);
	Form_Resize();
}

void frmGraph::Form_Resize()
{
	if (isMinimized())
		return;
	const int minimum = forms::twipsToPixels(kMinimumHeight);
	const int outer = frameGeometry().height();
	if (outer < minimum) {
		// The new height raises a resize of its own.
		resize(width(), height() + minimum - outer);
		return;
	}
	const int width = client()->width() - ListView1->width();
	// When the client is narrower than the legend, the negative width leaves the chart's width
	// unchanged, and only its height follows.
	Grafico->resize(width >= 0 ? width : Grafico->width(), client()->height());
}

} // namespace voltaryx::plots
