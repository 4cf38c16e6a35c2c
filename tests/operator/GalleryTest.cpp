// Renders every widget of the kit side by side and saves the picture, so
// that a person can look at them as an operator would. The picture goes to
// $VOLTARYX_GALLERY, or to operator-gallery.png in the working folder.
#include "plots/Lib.h"
#include "widgets/LampSwitch.h"
#include "widgets/NumericField.h"
#include "widgets/OleColor.h"
#include "widgets/SlideGauge.h"
#include "widgets/StripChart.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace voltaryx;
using namespace voltaryx::plots;
using namespace voltaryx::widgets;

namespace {

// Labels are 18 pixels high at the given place; the parent owns them.
QLabel *label(QWidget *parent, const QString &text, int x, int y, int w = 90)
{
	auto *l = new QLabel(text, parent);
	l->setGeometry(x, y, w, 18);
	return l;
}

TEST(Gallery, RendersTheWidgetKit)
{
	// Called before Lib's palette and status colours are read below.
	Lib::InitGlobals();
	QWidget gallery;
	gallery.resize(900, 370);

	const char *lamp_names[] = {"OVC", "UNV", "Chk Pass"};
	for (int i = 0; i < 3; ++i) {
		label(&gallery, lamp_names[i], 10 + 60 * i, 10, 60);
		auto *lamp = new LampSwitch(LampSwitch::Kind::Lamp, &gallery);
		lamp->setGeometry(16 + 60 * i, 30, 18, 18);
		// The middle lamp is off and the other two are on.
		lamp->setValue(i != 1);
	}
	label(&gallery, "Channel On", 190, 10);
	auto *big = new LampSwitch(LampSwitch::Kind::Lamp, &gallery);
	big->setGeometry(195, 28, 54, 54);
	big->setValue(true);

	label(&gallery, "Pw", 10, 95);
	auto *pw_on = new LampSwitch(LampSwitch::Kind::Switch, &gallery);
	pw_on->setGeometry(10, 115, 21, 19);
	pw_on->setValue(true);
	auto *pw_off = new LampSwitch(LampSwitch::Kind::Switch, &gallery);
	pw_off->setGeometry(40, 115, 21, 19);
	label(&gallery, "POn / PDwn", 80, 95);
	// Each pair of texts is shown on two switches, the left one on and the right one off.
	const std::pair<const char *, const char *> texts[] = {{"Ena", "Dis"}, {"Rmp", "Kill"}};
	for (int i = 0; i < 2; ++i) {
		for (int on = 0; on < 2; ++on) {
			auto *sw = new LampSwitch(LampSwitch::Kind::Switch, &gallery);
			sw->setTexts(texts[i].first, texts[i].second);
			// Switches are placed at x 80 or 140 and y 115 or 140.
			sw->setGeometry(80 + 60 * on, 115 + 25 * i, 55, 19);
			sw->setValue(on == 0);
		}
	}
	label(&gallery, "NIM", 10, 175, 30);
	auto *nim = new LampSwitch(LampSwitch::Kind::Switch, &gallery);
	nim->setGeometry(40, 175, 36, 18);
	label(&gallery, "TTL", 82, 175, 30);

	struct FieldSample {
		const char *heading;
		const char *format;
		double value;
		NumericField::Mode mode;
	};
	// Formats are given in the kit's own syntax, with the unit quoted.
	const FieldSample fields[] = {
	    {"V0Set", " \"kV\"", 1.5, NumericField::Mode::Editable},
	    {"VMon", " k\"V\"", 1499.7, NumericField::Mode::Indicator},
	    {"I0Set", " \"uA\"", 150, NumericField::Mode::Editable},
	    {"IMon", " k\"A\"", 0.0001482, NumericField::Mode::Indicator},
	    {"RmpUp", ". \"V/s\"", 50, NumericField::Mode::Editable},
	    {"Trip", " \"s\"", 10, NumericField::Mode::Editable},
	};
	for (int i = 0; i < 6; ++i) {
		// Three columns 72 pixels apart and two rows 50 apart: field 4 sits at x 82, its heading
		// at y 260 and its box at y 278.
		label(&gallery, fields[i].heading, 10 + 72 * (i % 3), 210 + 50 * (i / 3), 70);
		auto *f = new NumericField(fields[i].mode, &gallery);
		f->setFormat(fields[i].format);
		f->setValue(fields[i].value);
		f->setGeometry(10 + 72 * (i % 3), 228 + 50 * (i / 3), 61, 19);
	}

	auto *status = new QLabel("OverCurrent", &gallery);
	status->setGeometry(230, 228, 85, 19);
	status->setAutoFillBackground(true);
	QPalette alarm = status->palette();
	// The status colours are mapped to QColor against the label's palette.
	alarm.setColor(QPalette::Window, toQColor(Lib::StatusBackColor(8), alarm));
	alarm.setColor(QPalette::WindowText, toQColor(Lib::StatusForeColor(8), alarm));
	status->setPalette(alarm);
	auto *good = new QLabel("Good", &gallery);
	good->setGeometry(230, 253, 85, 19);
	good->setAutoFillBackground(true);

	auto *gauge = new SlideGauge(Qt::Vertical, &gallery);
	gauge->setCaption("Board Temperature (C°)");
	gauge->setMinimum(0);
	gauge->setMaximum(80);
	gauge->setValue(37.5);
	// 555 by 3915 twips divided by 15 gives 37 by 261 pixels.
	gauge->setGeometry(330, 10, 37, 261); // 555 x 3915 twips, as on the panels
	auto *flat = new SlideGauge(Qt::Horizontal, &gallery);
	flat->setCaption("Board Temperature (C°)");
	flat->setMinimum(-10);
	flat->setMaximum(85);
	flat->setValue(22);
	flat->setGeometry(10, 315, 300, 50);

	auto *chart = new StripChart(&gallery);
	chart->setGeometry(405, 10, 485, 350);
	// Axis 2 is the chart's first Y axis, axis 1 being the X axis.
	chart->axis(2)->setFormat("k\"V\"");
	chart->axis(2)->setName("AsseY-1");
	chart->axis(2)->setCaption("VMon");
	StripChart::Axis *amps = chart->addAxis();
	amps->setFormat("k\"A\"");
	amps->setCaption("IMon");
	for (int i = 0; i < 3; ++i) {
		StripChart::Plot *p = chart->addPlot();
		p->setLineColor(toQColor(Lib::Colors.at(static_cast<std::size_t>(i)), gallery.palette()));
		// The third plot goes onto the added amps axis; the first two keep the axis they were
		// given.
		if (i == 2)
			p->setYAxis(amps);
	}
	// Points are one second apart for 240 seconds, starting at this timestamp.
	const double start = 1.7e9;
	for (int t = 0; t < 240; ++t) {
		// The ramp rises by 10 at each step and levels off at 1500 from t = 150.
		const double ramp = std::min(1500.0, 10.0 * t);
		const std::vector<double> values{ramp, ramp * 0.8 + 5 * std::sin(t / 7.0),
		                                 0.0001 + 0.00005 * std::sin(t / 20.0)};
		chart->chart(values, start + t);
	}

	gallery.show();
	// qWait runs the event loop, so the queued replot draws before the grab.
	QTest::qWait(50); // let the chart's queued replot run
	const QPixmap picture = gallery.grab();
	ASSERT_FALSE(picture.isNull());
	// The path comes from VOLTARYX_GALLERY when it is set and not empty.
	const QString path = qEnvironmentVariableIsEmpty("VOLTARYX_GALLERY") ? QStringLiteral("operator-gallery.png")
	                                                                     : qEnvironmentVariable("VOLTARYX_GALLERY");
	EXPECT_TRUE(picture.save(path, "PNG"));
}

} // namespace
