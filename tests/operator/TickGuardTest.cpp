// What the windows that tick share: the guard between a tick and a
// handler's message (the timer paused, ticks held off, nothing of a window
// that went meanwhile touched) and the end of a window whose tick failed.
#include "plots/TickGuard.h"
#include "forms/Form.h"
#include "forms/MsgBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace voltaryx;
using plots::TickGuard;

namespace {

// A window with a timer and its guard, as the panels and graph windows have them.
class TickingWindow : public forms::Form
{
public:
	TickingWindow() { timer.setInterval(1000); }
	void tick(const std::function<void()> &body)
	{
		guard.tick([&] {
			++ticks;
			body();
		});
	}
	QTimer timer;
	TickGuard guard{*this, timer, QStringLiteral("Board removed"), QStringLiteral("Ticking failed.")};
	int ticks = 0;
};

// Runs `on_message` for every message box instead of showing it.
class Messages
{
public:
	explicit Messages(std::function<void(const forms::Message &)> on_message = {})
	    : previous_(forms::setMessageHook([this, on_message](const forms::Message &m) {
		      shown.push_back(m);
		      if (on_message)
			      on_message(m);
	      }))
	{}
	~Messages() { forms::setMessageHook(previous_); }
	std::vector<forms::Message> shown;

private:
	forms::MessageHook previous_;
};

void deleteClosedWindows()
{
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TickGuard, AMessagePausesTheTimerAndHoldsOffTicksUntilItEnds)
{
	TickingWindow window;
	window.timer.start();
	{
		const TickGuard::Message outer(window.guard);
		EXPECT_FALSE(window.timer.isActive());
		EXPECT_TRUE(window.guard.messageOpen());
		window.tick([] {});
		{
			const TickGuard::Message inner(window.guard); // a second box over the first
		}
		EXPECT_FALSE(window.timer.isActive()); // the outer message is still open
		window.tick([] {});
		EXPECT_EQ(window.ticks, 0);
	}
	EXPECT_TRUE(window.timer.isActive());
	EXPECT_FALSE(window.guard.messageOpen());
	window.tick([] {});
	EXPECT_EQ(window.ticks, 1);
}

TEST(TickGuard, AStoppedTimerStaysStoppedAfterAMessage)
{
	TickingWindow window;
	{
		const TickGuard::Message open(window.guard);
	}
	EXPECT_FALSE(window.timer.isActive());
}

TEST(TickGuard, AWindowThatGoesWhileTheMessageIsOpenIsNotTouched)
{
	auto *window = new TickingWindow;
	window->timer.start();
	{
		const TickGuard::Message open(window->guard);
		delete window; // the message box's event loop ran the window's end
	}
	SUCCEED(); // the sanitizers see a touch of the window here
}

TEST(TickGuard, AFailedTickStopsTheTimerTellsTheOperatorAndClosesTheWindow)
{
	QPointer<TickingWindow> window = new TickingWindow;
	window->Show();
	window->timer.start();
	bool stopped_while_shown = false;
	bool open_while_shown = false;
	Messages messages([&](const forms::Message &) {
		stopped_while_shown = !window->timer.isActive();
		open_while_shown = window->isVisible();
	});
	window->tick([] { throw std::runtime_error("the link is lost"); });
	ASSERT_EQ(messages.shown.size(), 1u);
	EXPECT_EQ(messages.shown[0].prompt, QStringLiteral("Board removed"));
	EXPECT_EQ(messages.shown[0].title, QStringLiteral("Attention"));
	EXPECT_EQ(messages.shown[0].icon, forms::MsgIcon::Critical);
	EXPECT_TRUE(stopped_while_shown);
	EXPECT_TRUE(open_while_shown);
	deleteClosedWindows();
	EXPECT_TRUE(window.isNull());
}

TEST(TickGuard, AWindowThatGoesUnderTheBoardRemovedMessageIsNotClosedAgain)
{
	auto *window = new TickingWindow;
	window->Show();
	Messages messages([&](const forms::Message &) { delete window; });
	window->tick([] { throw std::runtime_error("the link is lost"); });
	EXPECT_EQ(messages.shown.size(), 1u);
	EXPECT_TRUE(forms::Form::loadedForms().empty());
}

} // namespace
