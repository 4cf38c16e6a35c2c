#ifndef VOLTARYX_PLOTS_FRMR4311GRAPH_H
#define VOLTARYX_PLOTS_FRMR4311GRAPH_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"
#include "plots/TickGuard.h"
#include "widgets/StripChart.h"

#include <QCheckBox>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>

namespace voltaryx::plots {

/* Channels of an R4311 macro channel: board channel = sub-channel + 7 x macro channel. */
inline constexpr int SubChannelsPerMacroChannel = 7;

/* The Y axis format for a unit: a blank, k and the unit in double quotes (` k"V"`). */
QString unitAxisFormat(const QString &unit);

/* The board channel that the plot named `plot_name` ("0" to "6") reads in macro channel `macro_channel`. */
std::int16_t plotBoardChannel(const QString &plot_name, std::int16_t macro_channel);

/*
 * The chart's size (twips) in a window of outer size `outer` (twips): 500
 * less in height, and the check boxes' width and 300 less in width. A side
 * that would come out negative keeps its size in `current`.
 */
QSize chartSizeFor(QSize outer, int check_box_width, QSize current);

/*
 * The macro-channel graph window: one parameter ("VMon" or "IMon") of the
 * seven channels of one macro channel of an R4311 board, sampled once a
 * second, one plot per channel, each shown or hidden by its check box.
 *
 * Everything it plots comes from its tag, a graph tag (Lib::MakeGraphTag)
 * that the opener sets before the window is shown; slot, macro channel and
 * parameter are read from it at every activation, the first show being one
 * (forms::Form), and a tick that comes before any runs one first. The window does not
 * depend on its opener: it samples until it is closed, or until a sample
 * fails, when it says "Board removed" and closes.
 */
class frmR4311Graph : public forms::Form
{
	Q_OBJECT

public:
	static constexpr std::chrono::milliseconds kSampleInterval{1000};
	static constexpr std::array<const char *, SubChannelsPerMacroChannel> kSubChannelCaptions{
	    "VDD", "VDDA", "VCCA", "VVDC", "VISET", "VPIN", "VDET"};

	explicit frmR4311Graph(forms::PowerSupply &h);

	std::array<QCheckBox *, SubChannelsPerMacroChannel> chkCh{};
	QCheckBox *chkAutoscale;
	widgets::StripChart *Grafico;
	QTimer Timer1;

	/* What the last activation read from the tag. */
	std::int16_t tagBoard() const { return TagBoard_; }
	std::int16_t tagChannel() const { return TagChannel_; }
	QString tagParName() const { return TagParName_; }

	/* The handlers, public so that tests can drive them. */
	void chkCh_Click(int Index);
	void chkAutoscale_Click();
	void Timer1_Timer();

protected:
	void Form_Load() override;
	void Form_Activate() override;
	void resizeEvent(QResizeEvent *event) override;

private:
	void Form_Resize();
	void addPlot(int sub_channel);

	forms::PowerSupply &h_;
	std::int16_t TagBoard_ = 0;
	QString TagParName_;
	std::int16_t TagChannel_ = 0;
	TickGuard guard_{*this, Timer1, QStringLiteral("Board removed"), QStringLiteral("Sampling the graph failed.")};
};

} // namespace voltaryx::plots

#endif
