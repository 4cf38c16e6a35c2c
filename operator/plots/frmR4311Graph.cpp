/*
 * Plots one parameter of the seven sub-channels of a macro channel as strip-chart lines, sampled
 * by Timer1. The check boxes add or remove plots by name, and a plot's name ("0" to "6") is turned
 * back into a board channel by plotBoardChannel at every tick. Form_Activate reads slot, macro
 * channel and parameter from the tag and labels the Y axis; Timer1_Timer reads every shown plot
 * inside guard_ and charts the values together. Resizing keeps the chart filling the space to the
 * right of the boxes.
 */
#include "plots/frmR4311Graph.h"

#include "forms/Failure.h"
#include "forms/Twips.h"
#include "plots/ControlReads.h"
#include "plots/Lib.h"
#include "widgets/OleColor.h"
#include "widgets/WrappingCheckBox.h"

#include <QResizeEvent>
#include <QSignalBlocker>

#include <vector>

namespace voltaryx::plots {
namespace {

// Design layout, twips.
constexpr int kClientWidth = 8940;
constexpr int kClientHeight = 4995;
constexpr int kCheckLeft = 60;
constexpr int kCheckTop = 180;
constexpr int kCheckPitch = 360;
constexpr int kCheckWidth = 915;
constexpr int kCheckHeight = 255;
constexpr int kChartHeightMargin = 500;
constexpr int kChartWidthMargin = 300;

const QString kUnit = QStringLiteral("Unit");

} // namespace

QString unitAxisFormat(const QString &unit)
{
	return QStringLiteral(" k\"") + unit + u'"';
}

std::int16_t plotBoardChannel(const QString &plot_name, std::int16_t macro_channel)
{
	// Plot "3" in macro channel 2 reads board channel 3 + 7 × 2 = 17; a name that is not a number
	// counts as 0.
	return static_cast<std::int16_t>(plot_name.toInt() + SubChannelsPerMacroChannel * macro_channel);
}

QSize chartSizeFor(QSize outer, int check_box_width, QSize current)
{
	const int width = outer.width() - check_box_width - kChartWidthMargin;
	const int height = outer.height() - kChartHeightMargin;
	// Outer 9000 × 5000 twips with boxes 915 wide gives 9000 − 915 − 300 = 7785 by 4500.
	return {width < 0 ? current.width() : width, height < 0 ? current.height() : height};
}

frmR4311Graph::frmR4311Graph(forms::PowerSupply &h)
    : chkAutoscale(new widgets::WrappingCheckBox(QStringLiteral("Auto Scale"), client())),
      Grafico(new widgets::StripChart(client())), h_(h)
{
	setWindowTitle(QStringLiteral("Graph"));

	for (int i = 0; i < SubChannelsPerMacroChannel; ++i) {
		auto *box = new QCheckBox(QString::fromLatin1(kSubChannelCaptions[static_cast<std::size_t>(i)]), client());
		box->setObjectName(QStringLiteral("chkCh%1").arg(i));
		box->setGeometry(forms::twipsRect(kCheckLeft, kCheckTop + kCheckPitch * i, kCheckWidth, kCheckHeight));
		QFont bold = box->font();
		bold.setBold(true);
		box->setFont(bold);
		// The box background matches its plot line, since addPlot takes the same Lib::Colors
		// entry.
		const QColor back = widgets::toQColor(Lib::Colors[static_cast<std::size_t>(i)], box->palette());
		box->setStyleSheet(QStringLiteral("QCheckBox { background-color: %1; }").arg(back.name()));
		// Checked from the start, matching the seven plots added below.
		box->setChecked(true);
		// The index is captured so that one handler serves all seven boxes.
		connect(box, &QCheckBox::toggled, this, [this, i] { chkCh_Click(i); });
		chkCh[static_cast<std::size_t>(i)] = box;
	}

	chkAutoscale->setObjectName(QStringLiteral("chkAutoscale"));
	chkAutoscale->setGeometry(forms::twipsRect(kCheckLeft, 2820, 855, 375));
	chkAutoscale->setChecked(true);
	connect(chkAutoscale, &QCheckBox::toggled, this, &frmR4311Graph::chkAutoscale_Click);

	Grafico->setObjectName(QStringLiteral("Grafico"));
	Grafico->setGeometry(forms::twipsRect(1020, 60, 7875, 4875));
	Grafico->axis(1)->setName(QStringLiteral("XAxis"));
	Grafico->axis(2)->setName(QStringLiteral("YAxis-1"));
	for (int i = 0; i < SubChannelsPerMacroChannel; ++i)
		addPlot(i);

	// Started only in Form_Load.
	Timer1.setInterval(kSampleInterval);
	connect(&Timer1, &QTimer::timeout, this, &frmR4311Graph::Timer1_Timer);
	// Last: the resize rule needs the controls.
	setClientSize(kClientWidth, kClientHeight);
}

void frmR4311Graph::Form_Load()
{
	Timer1.start();
}

void frmR4311Graph::Form_Activate()
{
	// Read at every activation, so a changed tag takes effect at the next one.
	TagBoard_ = Lib::GetTagBoard(tag());
	TagParName_ = Lib::GetTagParName(tag());
	TagChannel_ = Lib::GetTagChannel(tag());
	QString unit;
	try {
		// The axis unit is read from channel 0 of the board.
		unit = h_.ParameterProperty<QString>(TagBoard_, TagParName_, kUnit, 0);
	} catch (const std::exception &failure) {
		// The axis keeps its texts; a lost link is reported by the next sample.
		forms::LogFailure(this, QStringLiteral("Reading the unit of the axis failed."), failure);
		return;
	}
	widgets::StripChart::Axis *y_axis = Grafico->axis(2);
	y_axis->setCaption(TagParName_);
	y_axis->setFormat(unitAxisFormat(unit));
}

void frmR4311Graph::addPlot(int sub_channel)
{
	widgets::StripChart::Plot *plot = Grafico->addPlot();
	// The name is the sub-channel number, which chkCh_Click removes by and Timer1_Timer reads the
	// channel from.
	plot->setName(QString::number(sub_channel));
	plot->setLineColor(widgets::toQColor(Lib::Colors[static_cast<std::size_t>(sub_channel)], palette()));
}

void frmR4311Graph::chkCh_Click(int Index)
{
	QCheckBox *box = chkCh.at(static_cast<std::size_t>(Index));
	const bool shown = box->isChecked();
	try {
		if (shown) {
			// Appended first and then every history restarted: the same
			// result as the other way round, and nothing lost if the append fails.
			addPlot(Index);
			Grafico->clearData();
		} else {
			Grafico->removePlot(Grafico->plotByName(QString::number(Index)));
		}
	} catch (const std::exception &failure) {
		// The box goes back to what the chart shows.
		const QSignalBlocker quiet(box);
		// Blocked so that putting the box back does not call chkCh_Click again.
		box->setChecked(!shown);
		const TickGuard::Message open(guard_);
		forms::ReportFailure(this,
		                     (shown ? QStringLiteral("The plot of %1 could not be shown.")
		                            : QStringLiteral("The plot of %1 could not be hidden."))
		                         .arg(box->text()),
		                     QStringLiteral("Close this graph window and open it again from the board panel."), failure,
		                     QStringLiteral("Attention"), forms::MsgIcon::Exclamation);
	}
}

void frmR4311Graph::chkAutoscale_Click()
{
	Grafico->axis(2)->setAutoScale(chkAutoscale->isChecked());
}

void frmR4311Graph::Timer1_Timer()
{
	const int count = Grafico->plotCount();
	// With every box cleared nothing is read.
	if (count == 0)
		return;
	guard_.tick([this, count] {
		// Board, macro channel and parameter come from the tag, activated or not.
		activateOnce();
		std::vector<double> values(static_cast<std::size_t>(count));
		for (int i = 0; i < count; ++i) {
			// plot() counts from 1 in the order of adding, not by sub-channel: after hiding and
			// showing box 1 the order is 0, 2, 3, 4, 5, 6, 1, so the channel comes from the name.
			const std::int16_t channel = plotBoardChannel(Grafico->plot(i + 1)->name(), TagChannel_);
			values[static_cast<std::size_t>(i)] = readInBaseUnits(h_, TagBoard_, TagParName_, channel);
		}
		// One value per plot, in the chart's plot order.
		Grafico->chart(values);
	});
}

void frmR4311Graph::resizeEvent(QResizeEvent *event)
{
	forms::Form::resizeEvent(event);
	Form_Resize();
}

void frmR4311Graph::Form_Resize()
{
	using forms::pixelsToTwips;
	using forms::twipsToPixels;
	// The frame size includes title bar and borders; it is turned into twips because chartSizeFor
	// works in twips.
	const QSize outer = frameGeometry().size();
	const QSize size =
	    chartSizeFor({pixelsToTwips(outer.width()), pixelsToTwips(outer.height())}, pixelsToTwips(chkCh[0]->width()),
	                 {pixelsToTwips(Grafico->width()), pixelsToTwips(Grafico->height())});
	// Back to pixels for the widget.
	Grafico->resize(twipsToPixels(size.width()), twipsToPixels(size.height()));
}

} // namespace voltaryx::plots
