#ifndef VOLTARYX_PLOTS_FRMGRAPH_H
#define VOLTARYX_PLOTS_FRMGRAPH_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"
#include "plots/HVPlots.h"
#include "plots/TickGuard.h"
#include "widgets/StripChart.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>

namespace voltaryx::plots {

/*
 * The parameter graph window "Graphical representation": up to 12 channel
 * parameters charted against time, dropped onto the chart from the plot
 * picker's tree, sampled once a second, each with a row in the legend.
 *
 * Invariants, kept by every handler: PlotCount, the entries of PlotList,
 * the plots of Grafico and the rows of ListView1 are equally many, and
 * position i of each describes one parameter; every plot sits on the Y axis
 * whose format text is its ParUnit, every Y axis holds a plot, and the Y
 * axes' formats differ pairwise (an empty graph has exactly one Y axis).
 * A drop or a removal either changes all of them or none.
 */
class frmGraph : public forms::Form
{
	Q_OBJECT

public:
	static constexpr int MaxPlots = 12;
	static constexpr std::chrono::milliseconds kSamplingInterval{1000};
	/* The outer height the window never goes below (twips). */
	static constexpr int kMinimumHeight = 5220;

	explicit frmGraph(forms::PowerSupply &h);
	~frmGraph() override;

	QLabel *Label1;
	QTreeWidget *ListView1;
	QCheckBox *chkAutoscale;
	widgets::StripChart *Grafico;
	QTimer Timer1;
	QMenu *mPlots;
	QAction *mPlotAdd;

	std::int16_t PlotCount() const { return PlotCount_; }
	const HVPlots &PlotList() const { return PlotList_; }

	/*
	 * The handlers, public so that tests can drive them. `Source` is the
	 * widget a drag comes from; only the plot picker's tree is taken.
	 */
	void Grafico_DragDrop(QObject *Source);
	void Grafico_DragOver(QObject *Source);
	void ListView1_KeyUp(int KeyCode);
	void chkAutoscale_Click();
	void mPlotAdd_Click();
	void Timer1_Timer();

protected:
	void Form_Load() override;
	void resizeEvent(QResizeEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void Form_Resize();
	void addPlot(const HVPlot &plot, const QString &channel_name);
	void removePlot(int position);

	forms::PowerSupply &h_;
	std::int16_t PlotCount_ = 0;
	HVPlots PlotList_;
	TickGuard guard_{*this, Timer1, QStringLiteral("Board removed"), QStringLiteral("Sampling the graph failed.")};
};

} // namespace voltaryx::plots

#endif
