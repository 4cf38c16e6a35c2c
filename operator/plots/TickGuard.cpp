/*
 * A Message pauses the timer and counts the open messages. endWindow stops the timer, shows the
 * removal message and closes the window.
 */
#include "plots/TickGuard.h"

#include "forms/Failure.h"
#include "forms/MsgBox.h"

#include <utility>

namespace voltaryx::plots {

TickGuard::TickGuard(forms::Form &window, QTimer &timer, QString removed, QString failed)
    : window_(window), timer_(timer), removed_(std::move(removed)), failed_(std::move(failed))
{}

// resume_ records whether the timer ran; with nested messages, only the last to end restarts it.
TickGuard::Message::Message(TickGuard &guard) : guard_(guard), timer_(&guard.timer_), resume_(guard.timer_.isActive())
{
	guard_.timer_.stop();
	++guard_.messages_;
}

TickGuard::Message::~Message()
{
	// A null timer means the window and its guard are gone, so guard_ is not touched.
	if (timer_.isNull())
		return;
	--guard_.messages_;
	if (resume_ && guard_.messages_ == 0)
		timer_->start();
}

void TickGuard::endWindow(const std::exception &failure)
{
	forms::LogFailure(&window_, failed_, failure);
	endWindow();
}

void TickGuard::endWindow()
{
	// Stopped first: no tick runs while the message waits for the operator.
	timer_.stop();
	// The message box's own event loop may delete the window; the QPointer then turns null and
	// close is skipped.
	const QPointer<forms::Form> window(&window_);
	forms::MsgBox(window, removed_, QStringLiteral("Attention"), forms::MsgIcon::Critical);
	if (window)
		window->close();
}

} // namespace voltaryx::plots
