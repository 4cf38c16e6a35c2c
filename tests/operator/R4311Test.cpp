/*
 * Fixture helpers for the R4311 panel and graph tests. init gives each test a new emulated crate.
 * cleanup deletes every loaded window except the one kept by activateAnotherWindow, then drops the
 * crate. openGraph shows a tagged graph window, stops its timer and clears the request log, so
 * that channelReads and anyWrite, which scan that log, see only what the test causes afterwards.
 */
#include "R4311Test.h"

#include "plots/Lib.h"

#include <QPointer>

using namespace voltaryx;

namespace {

constexpr char kRange[] = "127.0.24.0/24";

// The function-local static keeps the window from one test to the next. The QPointer turns null if
// the window is deleted, and activateAnotherWindow then makes a new one.
QPointer<forms::Form> &anotherWindow()
{
	static QPointer<forms::Form> window;
	return window;
}

} // namespace

void R4311Test::startCrate(cratesim::Crate crate)
{
	// The old crate goes before the new one is made, so two crates never exist at once on kRange.
	crate_.reset();
	crate_ = std::make_unique<panel_fixture::PanelCrate>(kRange, std::move(crate));
	crate_->crate().clear_requests();
}

void R4311Test::init()
{
	plots::Lib::InitGlobals();
	startCrate(cratesim::builtin_crate());
}

void R4311Test::cleanup()
{
	for (forms::Form *window : forms::Form::loadedForms()) {
		if (window != anotherWindow())
			delete window;
	}
	panel_fixture::deleteClosedWindows();
	crate_.reset();
}

plots::frmR4311Graph *R4311Test::openGraph(int macro_channel, const QString &parameter)
{
	auto *graph = new plots::frmR4311Graph(crate_->h);
	graph->setCaption(QStringLiteral("R4311 graph under test"));
	graph->setTag(plots::Lib::MakeGraphTag(kR4311Slot, static_cast<std::int16_t>(macro_channel), parameter));
	graph->Show();
	if (!QTest::qWaitForWindowActive(graph))
		qWarning("the graph window did not become active");
	graph->Timer1.stop();
	crate_->crate().clear_requests();
	return graph;
}

std::vector<int> R4311Test::channelReads(const QString &parameter) const
{
	std::vector<int> channels;
	// For parameter VMon the head is "GETCHPARAM VMon ", and the line "GETCHPARAM VMon 3" yields
	// channel 3.
	const QString head = QStringLiteral("GETCHPARAM ") + parameter + u' ';
	for (const QString &line : crate_->requests()) {
		if (line.startsWith(head))
			channels.push_back(line.mid(head.size()).toInt());
	}
	return channels;
}

bool R4311Test::anyWrite() const
{
	const QStringList lines = crate_->requests();
	return std::any_of(lines.begin(), lines.end(), [](const QString &line) {
		return line.startsWith(QLatin1String("SET")) || line.startsWith(QLatin1String("KILL")) ||
		       line.startsWith(QLatin1String("CLRALARM"));
	});
}

bool R4311Test::activateAnotherWindow()
{
	QPointer<forms::Form> &other = anotherWindow();
	if (!other) {
		other = new forms::Form;
		other->setCaption(QStringLiteral("another window"));
	}
	other->Show();
	return QTest::qWaitForWindowActive(other);
}

int main(int argc, char *argv[])
{
	return panel_fixture::runWindowTests<R4311Test>(argc, argv);
}
