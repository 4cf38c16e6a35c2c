#ifndef VOLTARYX_PLOTS_TICKGUARD_H
#define VOLTARYX_PLOTS_TICKGUARD_H

#include "forms/Form.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <exception>

namespace voltaryx::plots {

/*
 * What the windows that read the crate on a timer share, the board panels
 * and the graph windows alike: the guard between a tick and a handler's
 * message, and the end of a window whose tick failed.
 *
 * A message box runs an event loop of its own, in which the timer would go
 * on firing. A handler holds a Message for as long as its message may be
 * open: the timer pauses, and a tick that comes all the same (a direct
 * call) finds messageOpen() and does nothing. So a failing tick can neither
 * close the window under the handler nor put a second message over the
 * handler's. When the Message ends the timer runs again if it ran before;
 * if the window went while the message was open, nothing of it is touched.
 */
class TickGuard
{
public:
	/*
	 * For `window`, ticked by `timer`, a member of the same window as this
	 * guard. A failed tick is logged as `failed` and shown as `removed`.
	 */
	TickGuard(forms::Form &window, QTimer &timer, QString removed, QString failed);
	TickGuard(const TickGuard &) = delete;
	TickGuard &operator=(const TickGuard &) = delete;

	/* Pauses the timer and holds off the ticks for as long as it is in scope. */
	class Message
	{
	public:
		explicit Message(TickGuard &guard);
		~Message();
		Message(const Message &) = delete;
		Message &operator=(const Message &) = delete;

	private:
		TickGuard &guard_;
		QPointer<QTimer> timer_; // gone with the window, and the guard with it
		bool resume_;
	};

	/* Whether a handler's message may be open. */
	bool messageOpen() const { return messages_ > 0; }

	/* One tick: runs `tick` unless a message is open; a failure ends the window (endWindow). */
	template <typename Tick>
	void tick(Tick &&tick)
	{
		if (messageOpen())
			return;
		try {
			tick();
		} catch (const std::exception &failure) {
			endWindow(failure);
		}
	}

	/*
	 * The end of the window: the timer stops, the `removed` message is shown
	 * (title "Attention", critical icon) and the window closes once the
	 * operator acknowledges it, if it still exists then. With a failure,
	 * its detail is logged first.
	 */
	void endWindow();
	void endWindow(const std::exception &failure);

private:
	forms::Form &window_;
	QTimer &timer_;
	QString removed_;
	QString failed_;
	int messages_ = 0;
};

} // namespace voltaryx::plots

#endif
