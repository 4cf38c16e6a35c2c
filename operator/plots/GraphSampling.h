#ifndef VOLTARYX_PLOTS_GRAPHSAMPLING_H
#define VOLTARYX_PLOTS_GRAPHSAMPLING_H

#include "forms/Form.h"

#include <QString>
#include <QTimer>

#include <exception>

namespace voltaryx::plots {

/*
 * What the graph windows share around their sampling timer: the guard
 * between a tick and the window's other handlers, and the end of a window
 * whose sample failed.
 *
 * A handler that may show a message (a drop, a key, a check-box click)
 * runs inside a Handler scope. A message box runs an event loop of its
 * own, in which the timer goes on firing; a tick that finds a handler
 * running does nothing and waits for the next second, so that a failing
 * tick can neither close the window under the handler nor put a second
 * message over the handler's.
 */
class GraphSampling
{
public:
	/* For `window`, sampled by `timer`; both must outlive this object. */
	GraphSampling(forms::Form &window, QTimer &timer) : window_(window), timer_(timer) {}
	GraphSampling(const GraphSampling &) = delete;
	GraphSampling &operator=(const GraphSampling &) = delete;

	/* Marks a handler of the window as running for as long as it is in scope. */
	class Handler
	{
	public:
		explicit Handler(GraphSampling &sampling) : sampling_(sampling) { ++sampling_.handlers_; }
		~Handler() { --sampling_.handlers_; }
		Handler(const Handler &) = delete;
		Handler &operator=(const Handler &) = delete;

	private:
		GraphSampling &sampling_;
	};

	/* Whether a handler of the window is running. */
	bool handlerRunning() const { return handlers_ > 0; }

	/*
	 * One tick: runs `sample` unless a handler is running. When `sample`
	 * throws, the timer stops, the failure is logged, "Board removed" is
	 * shown (title "Attention", critical icon) and the window closes once
	 * the operator acknowledges it.
	 */
	template <typename Sample>
	void tick(Sample &&sample)
	{
		if (handlerRunning())
			return;
		try {
			sample();
		} catch (const std::exception &failure) {
			boardRemoved(failure);
		}
	}

private:
	void boardRemoved(const std::exception &failure);

	forms::Form &window_;
	QTimer &timer_;
	int handlers_ = 0;
};

} // namespace voltaryx::plots

#endif
