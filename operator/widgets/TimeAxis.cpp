#include "widgets/TimeAxis.h"

#include <array>

namespace voltaryx::widgets {
namespace {

constexpr double kMinute = 60.0;
constexpr double kHour = 60.0 * kMinute;

constexpr std::array kRoundSteps{
    1.0,     2.0,         5.0,         10.0,         15.0,         20.0,         30.0,
    kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 20 * kMinute, 30 * kMinute,
    kHour,   2 * kHour,   3 * kHour,   4 * kHour,    6 * kHour,    12 * kHour,   24 * kHour,
};

} // namespace

double timeLabelStep(double span_seconds, int axis_pixels, int label_pixels, int gap_pixels)
{
	if (span_seconds <= 0.0 || axis_pixels <= 0)
		return kRoundSteps.back();
	const double pixels_per_second = axis_pixels / span_seconds;
	for (const double step : kRoundSteps) {
		if (step * pixels_per_second >= label_pixels + gap_pixels)
			return step;
	}
	return kRoundSteps.back();
}

} // namespace voltaryx::widgets
