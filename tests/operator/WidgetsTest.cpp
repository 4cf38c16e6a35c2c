/*
 * Tests for LampSwitch, NumericField and SlideGauge and for the scaleTicks function. The
 * WidgetWindow fixture builds one window per test with a vertical layout. add puts widgets of any
 * type into that layout, and showActive waits until the window is active so that focus and typed
 * keys reach them. Signal spies are made after setup, so only the test's own actions are counted.
 * The tests check that ValueChange carries the widget's index and new value, and that it is raised
 * for operator input but not for calls from code.
 */
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"
#include "widgets/SlideGauge.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace voltaryx::widgets;

namespace {

// A shown, active window holding the widgets under test, so that they can
// take the focus and receive typed keys.
class WidgetWindow : public testing::Test
{
protected:
	void SetUp() override
	{
		// The unique_ptr owns the window, and the layout and every added widget are its children,
		// so all of them go with the window at the end of each test.
		window = std::make_unique<QWidget>();
		layout = new QVBoxLayout(window.get());
	}

	template <typename W, typename... Args>
	W *add(Args &&...args)
	{
		// The widget is made without a parent. addWidget reparents it into the window, which then
		// owns it.
		auto *widget = new W(std::forward<Args>(args)...);
		layout->addWidget(widget);
		return widget;
	}

	void showActive()
	{
		window->show();
		window->activateWindow();
		// A failed assertion here returns only from this helper, and the calling test then goes
		// on.
		ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
	}

	std::unique_ptr<QWidget> window;
	QVBoxLayout *layout = nullptr;
};

using LampSwitchTest = WidgetWindow;

TEST_F(LampSwitchTest, SwitchRaisesValueChangeForOperatorFlipsOnly)
{
	auto *sw = add<LampSwitch>(LampSwitch::Kind::Switch);
	sw->setIndex(4);
	sw->setTexts("Ena", "Dis");
	showActive();
	QSignalSpy spy(sw, &LampSwitch::ValueChange);

	// Values set from code must raise nothing, which is why the spy still counts zero.
	sw->setValue(true);
	sw->setValue(false);
	EXPECT_EQ(spy.count(), 0);

	QTest::mouseClick(sw, Qt::LeftButton);
	ASSERT_EQ(spy.count(), 1);
	// The first signal argument is the index set above (4), and the second is the new state.
	EXPECT_EQ(spy[0][0].toInt(), 4);
	EXPECT_TRUE(spy[0][1].toBool());
	EXPECT_TRUE(sw->value());

	// The switch needs the focus before the Space key can reach it.
	sw->setFocus();
	QTest::keyClick(sw, Qt::Key_Space);
	ASSERT_EQ(spy.count(), 2);
	EXPECT_FALSE(spy[1][1].toBool());
	EXPECT_FALSE(sw->value());
}

TEST_F(LampSwitchTest, LampIgnoresTheOperator)
{
	auto *lamp = add<LampSwitch>(LampSwitch::Kind::Lamp);
	showActive();
	QSignalSpy spy(lamp, &LampSwitch::ValueChange);
	QTest::mouseClick(lamp, Qt::LeftButton);
	QTest::keyClick(lamp, Qt::Key_Space);
	EXPECT_EQ(spy.count(), 0);
	EXPECT_FALSE(lamp->value());
	EXPECT_EQ(lamp->focusPolicy(), Qt::NoFocus);
	lamp->setValue(true);
	EXPECT_TRUE(lamp->value());
}

class NumericFieldTest : public WidgetWindow
{
protected:
	void SetUp() override
	{
		WidgetWindow::SetUp();
		field = add<NumericField>();
		field->setIndex(3);
		// With this format, a value of 1000 shows as "1 kV", as the next test expects.
		field->setFormat(" k\"V\"");
		field->setValue(1000.0);
		other = add<NumericField>();
		showActive();
		spy = std::make_unique<QSignalSpy>(field, &NumericField::ValueChange);
	}

	void typeInto(NumericField *target, const QString &text)
	{
		target->setFocus();
		// Selecting everything first makes the typed text replace what the field shows.
		target->selectAll();
		QTest::keyClicks(target, text);
	}

	NumericField *field = nullptr;
	NumericField *other = nullptr;
	std::unique_ptr<QSignalSpy> spy;
};

TEST_F(NumericFieldTest, EnterCommitsTypedValueWithItsUnit)
{
	EXPECT_EQ(field->text(), "1 kV");
	// Typing "2.5 kV" and pressing Return commits 2.5 × 1000 = 2500 with index 3.
	typeInto(field, "2.5 kV");
	QTest::keyClick(field, Qt::Key_Return);
	ASSERT_EQ(spy->count(), 1);
	EXPECT_EQ((*spy)[0][0].toInt(), 3);
	EXPECT_DOUBLE_EQ((*spy)[0][1].toDouble(), 2500.0);
	EXPECT_DOUBLE_EQ(field->value(), 2500.0);
	EXPECT_EQ(field->text(), "2.5 kV");

	// leaving the field afterwards commits nothing again
	other->setFocus();
	EXPECT_EQ(spy->count(), 1);
}

TEST_F(NumericFieldTest, LeavingTheFieldCommits)
{
	typeInto(field, "750");
	// Moving the focus away commits the typed text. The bare number 750 is taken in volts and
	// shows as "750 V", while 1000 showed as "1 kV".
	other->setFocus();
	ASSERT_EQ(spy->count(), 1);
	EXPECT_DOUBLE_EQ((*spy)[0][1].toDouble(), 750.0);
	EXPECT_EQ(field->text(), "750 V");
}

TEST_F(NumericFieldTest, CodeAndUnchangedTextRaiseNothing)
{
	field->setValue(42.0);
	// Here kV is a quoted literal, so 42 shows as "42 kV". Neither setter raises ValueChange.
	field->setFormat(" \"kV\"");
	EXPECT_EQ(field->text(), "42 kV");

	field->setFocus();
	other->setFocus(); // passing through without typing
	// Typing text that gives the current value again commits nothing, either on Return or on
	// losing the focus.
	typeInto(field, "42 kV");
	QTest::keyClick(field, Qt::Key_Return); // the same value typed again
	EXPECT_EQ(spy->count(), 0);
}

TEST_F(NumericFieldTest, UnreadableTextAndEscGiveTheValueBack)
{
	// Text that cannot be read is dropped, and the field shows its value "1 kV" again.
	typeInto(field, "12 furlongs");
	QTest::keyClick(field, Qt::Key_Return);
	EXPECT_EQ(spy->count(), 0);
	EXPECT_EQ(field->text(), "1 kV");

	typeInto(field, "3");
	// Escape throws away the typed "3", so leaving the field afterwards commits nothing.
	QTest::keyClick(field, Qt::Key_Escape);
	other->setFocus();
	EXPECT_EQ(spy->count(), 0);
	EXPECT_EQ(field->text(), "1 kV");
}

TEST_F(NumericFieldTest, IndicatorIsReadOnlyOnTheButtonFace)
{
	field->setMode(NumericField::Mode::Indicator);
	EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
	// An indicator paints its base in the button colour. The other field keeps the normal base, so
	// only the switched field changes.
	EXPECT_EQ(field->palette().color(QPalette::Base), QPalette().color(QPalette::Button));
	QTest::keyClicks(field, "5");
	QTest::keyClick(field, Qt::Key_Return);
	EXPECT_EQ(spy->count(), 0);
	EXPECT_EQ(field->text(), "1 kV");
	EXPECT_EQ(other->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
}

TEST(SlideGauge, KeepsValueRangeAndCaption)
{
	SlideGauge gauge;
	gauge.setMinimum(-10.0);
	gauge.setMaximum(85.0);
	gauge.setValue(120.0); // beyond the axis: drawn at the top, kept as given
	gauge.setCaption("Board Temperature (C°)");
	EXPECT_DOUBLE_EQ(gauge.minimum(), -10.0);
	EXPECT_DOUBLE_EQ(gauge.maximum(), 85.0);
	EXPECT_DOUBLE_EQ(gauge.value(), 120.0);
	gauge.resize(60, 240);
	EXPECT_FALSE(gauge.grab().isNull());
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
	explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
	int paints = 0;

protected:
	// Returning false lets every event go on to the widget, so the filter only counts paints.
	bool eventFilter(QObject *, QEvent *event) override
	{
		if (event->type() == QEvent::Paint)
			++paints;
		return false;
	}
};

using SlideGaugeWindow = WidgetWindow;

TEST_F(SlideGaugeWindow, RepaintsOnlyWhenWhatItShowsChanges)
{
	SlideGauge *gauge = add<SlideGauge>();
	gauge->setMinimum(-10.0);
	gauge->setMaximum(85.0);
	gauge->setValue(31.5);
	gauge->setCaption("Temp");
	showActive();
	// Paints from showing the window are flushed here, before the counter is installed, so it sees
	// only the steps below.
	QCoreApplication::processEvents();
	const PaintCounter counter(gauge);

	struct Step {
		const char *what;
		std::function<void()> set;
		bool repaints;
	};
	const Step steps[] = {
	    {"the same value", [&] { gauge->setValue(31.5); }, false},
	    {"a new value", [&] { gauge->setValue(32.0); }, true},
	    {"-0 after 0", [&] { gauge->setValue(0.0), gauge->setValue(-0.0); }, true},
	    {"the same minimum", [&] { gauge->setMinimum(-10.0); }, false},
	    {"a new minimum", [&] { gauge->setMinimum(0.0); }, true},
	    {"the same maximum", [&] { gauge->setMaximum(85.0); }, false},
	    {"a new maximum", [&] { gauge->setMaximum(90.0); }, true},
	    {"the same caption", [&] { gauge->setCaption("Temp"); }, false},
	    {"a new caption", [&] { gauge->setCaption("Board Temperature"); }, true},
	};
	for (const Step &step : steps) {
		const int before = counter.paints;
		step.set();
		// processEvents delivers any queued update, so a repaint that a setter asked for is
		// counted before the check.
		QCoreApplication::processEvents();
		EXPECT_EQ(counter.paints > before, step.repaints) << step.what;
	}
}

TEST(SlideGauge, ScaleTicksAreRoundStepsWithinTheAxis)
{
	struct Case {
		double min, max;
		int max_ticks;
		std::vector<double> ticks;
	};
	// For example, -10..85 with at most 6 ticks gives a round step of 20 and the ticks 0 to 80,
	// all inside the axis. Equal or reversed bounds give no ticks.
	const Case cases[] = {
	    {0, 100, 6, {0, 20, 40, 60, 80, 100}},
	    {-10, 85, 6, {0, 20, 40, 60, 80}},
	    {0, 1, 3, {0, 0.5, 1}},
	    {-0.3, 0.3, 7, {-0.3, -0.2, -0.1, 0, 0.1, 0.2, 0.3}},
	    {20, 20, 5, {}},
	    {50, 0, 5, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
		const std::vector<double> ticks = scaleTicks(c.min, c.max, c.max_ticks);
		ASSERT_EQ(ticks.size(), c.ticks.size());
		for (std::size_t i = 0; i < ticks.size(); ++i)
			EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
		// Whatever the range, the number of ticks stays within max_ticks.
		EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.max_ticks));
	}
}

} // namespace
