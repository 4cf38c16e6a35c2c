#ifndef VOLTARYX_PLOTS_HVPLOT_H
#define VOLTARYX_PLOTS_HVPLOT_H

#include <QString>

#include <cstdint>

namespace voltaryx::plots {

/*
 * One channel parameter plotted in a parameter graph window. A plain
 * record: each setter stores its argument unchanged. A new record holds
 * empty texts and zeros.
 */
class HVPlot
{
public:
	/* Parameter name, as the control's parameter members take it ("VMon"). */
	QString ParName() const { return par_name_; }
	void setParName(const QString &vData) { par_name_ = vData; }

	/* Y-axis format text, k"unit"; plots of equal ParUnit share one Y axis. */
	QString ParUnit() const { return par_unit_; }
	void setParUnit(const QString &vData) { par_unit_ = vData; }

	/* Channel number within the board. */
	std::int16_t Channel() const { return channel_; }
	void setChannel(std::int16_t vData) { channel_ = vData; }

	/* Slot number of the board. */
	std::int16_t Board() const { return board_; }
	void setBoard(std::int16_t vData) { board_ = vData; }

	/* Line and legend colour, 0x00BBGGRR, from the plot palette. */
	std::int32_t Color() const { return color_; }
	void setColor(std::int32_t vData) { color_ = vData; }

private:
	QString par_name_;
	QString par_unit_;
	std::int16_t channel_ = 0;
	std::int16_t board_ = 0;
	std::int32_t color_ = 0;
};

} // namespace voltaryx::plots

#endif
