#ifndef VOLTARYX_WIDGETS_TIMEAXIS_H
#define VOLTARYX_WIDGETS_TIMEAXIS_H

namespace voltaryx::widgets {

/*
 * The step between the labels of a time axis, in seconds: the smallest
 * round step of 1, 2, 5, 10, 15, 20 or 30 seconds or minutes, 1, 2, 3, 4, 6
 * or 12 hours, or a day, at which neighbouring labels stand apart on an
 * axis that shows a span of `span_seconds` over `axis_pixels`: labels
 * `label_pixels` wide, centred on their times, with at least `gap_pixels`
 * between neighbours. The step depends only on the span's length, never
 * on where it starts, so it stays as the span moves along. When not even
 * a day keeps them apart, the result is a day.
 */
double timeLabelStep(double span_seconds, int axis_pixels, int label_pixels, int gap_pixels);

} // namespace voltaryx::widgets

#endif
