// The whole operator program at its full load, run until every graph history
// is full: the main window polling the crate, the board panels of the five
// boards of the built-in crate (slots 0, 1, 2, 4 and 5), one parameter graph
// window with one plot dropped on it (VMon of channel 0 in slot 0) and the
// four macro-channel graph windows of the R4311 (VMon and IMon of macro
// channels 0 and 1), all on their own one-second timers, against the built-in
// emulated crate on the first free address of 127.0.29.0/24.
//
// The windows' timers and the graphs' history are the program's own: a graph
// holds the points of the last 300 s of wall-clock time, so a faster timer
// would hold more points than a running program, and a history filled ahead
// would not be drawn from the readings the program takes. The run therefore
// takes the time a real one does: it waits until every plot holds its 300
// points (about five minutes), printing a line a minute, then measures.
//
// What it reports, per second of wall time (CPU time, not wall time, so that
// the other work on the machine does not count):
//   program       CPU of the process less the emulated crate's threads (and
//                 the thread that moves its readings)
//   main thread   the program's own thread, split by what its events did:
//     drawing     events of the charts (the queued replot that draws the
//                 plots, axes and grid, and the paint that puts it on screen)
//     painting    the other widgets' paints and the windows' flushes
//     panels      the board panels' refresh ticks, their calls included
//     graphs      the graph windows' sampling ticks, their calls included
//     poll        the main window's poll tick, its calls included
//     other       every other event, and what ran outside any event
//   calls         about: the crate's requests a second times the CPU of one
//                 value read, measured in the same run (inside panels, graphs
//                 and poll)
//   X server      where the platform is xcb on an Xvfb display: the server's
//                 CPU, which a user's display pays for the program as well
// and the load average of the machine at the start and end.
//
// The crate's readings move like a real crate's: four times a second a thread
// of the benchmark sets every channel's VMon and IMon a few raw steps (0 to
// 40) off where they started, so that an auto-scaled plot shows a noisy line,
// as on a crate in use (a constant reading draws a flat line, which costs far
// less). The channels of the built-in crate all start at the same readings,
// so the seven lines of a macro channel all cross the whole chart: the
// costliest picture. With --apart, channel k starts 100 k raw steps higher,
// and the lines lie apart as on a crate whose channels are set to different
// voltages.
//
//   build/bin/bench_full_load [--measure_seconds=60] [--apart] [--screenshots=FOLDER]
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bin/bench_full_load
#include "forms/Form.h"
#include "forms/MsgBox.h"
#include "main/Main.h"
#include "main/StartUp.h"
#include "panels/BoardPanel.h"
#include "panels/frmR4311.h"
#include "plots/frmGraph.h"
#include "plots/frmPlotAdd.h"
#include "plots/frmR4311Graph.h"

#include <benchmark/benchmark.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "crate_fixture.h"
#include "quiet_raise.h"
#include "side_by_side.h"
#include "temporary_registry.h"

namespace {

using voltaryx::main::Main;
using voltaryx::plots::frmGraph;
using voltaryx::plots::frmPlotAdd;
using voltaryx::plots::frmR4311Graph;

constexpr const char *kLoopbackRange = "127.0.29.0/24";
const cratesim::Credentials kCredentials{"bench", "full-load"};
const std::vector<int> kPanelSlots{0, 1, 2, 4, 5};
constexpr std::int16_t kR4311Slot = 1;
constexpr std::size_t kFullHistory = static_cast<std::size_t>(voltaryx::widgets::StripChart::kHistory.count());
// Bounds of the wait for full histories.
constexpr std::chrono::seconds kLongestFill{420};
constexpr std::chrono::seconds kReportEvery{60};

int measure_seconds = 60;
// Channel k's readings stand k x kApartSteps raw steps above their start, so
// that the seven lines of a macro channel lie apart (--apart); else they all
// wander over the same few steps, and every line crosses the whole chart.
bool apart = false;
constexpr std::uint32_t kApartSteps = 100;
// Where the graph windows' pictures go at the end, or empty.
QString screenshot_folder;

// The threads of this process by id.
std::set<pid_t> threadIds()
{
	std::set<pid_t> ids;
	if (DIR *tasks = opendir("/proc/self/task")) {
		while (dirent *entry = readdir(tasks)) {
			if (entry->d_name[0] != '.')
				ids.insert(static_cast<pid_t>(std::atol(entry->d_name)));
		}
		closedir(tasks);
	}
	return ids;
}

// CPU seconds of one thread of this process (0 once it has ended).
double threadCpuSeconds(pid_t tid)
{
	// The kernel's clock id of a thread's CPU time: ~tid << 3 | per-thread | sched.
	const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6u);
	timespec t{};
	if (clock_gettime(clock, &t) != 0)
		return 0.0;
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string loadAverage()
{
	std::ifstream file("/proc/loadavg");
	std::string one, five, fifteen;
	file >> one >> five >> fifteen;
	return one + " " + five + " " + fifteen;
}

// The Xvfb process serving DISPLAY, or 0.
pid_t xServer()
{
	const char *display = std::getenv("DISPLAY");
	if (display == nullptr || *display == '\0')
		return 0;
	DIR *processes = opendir("/proc");
	if (processes == nullptr)
		return 0;
	pid_t found = 0;
	while (dirent *entry = readdir(processes)) {
		const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
		if (pid <= 0)
			continue;
		std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline");
		std::string command, first;
		std::getline(file, command, '\0');
		std::getline(file, first, '\0');
		if (command.find("Xvfb") != std::string::npos && first == display) {
			found = pid;
			break;
		}
	}
	closedir(processes);
	return found;
}

// CPU seconds of another process (user and system), 0 when it is gone.
double processCpuSeconds(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	const std::size_t close = text.rfind(')');
	if (close == std::string::npos)
		return 0.0;
	std::vector<std::string> fields;
	std::size_t at = close + 2;
	while (at < text.size() && fields.size() < 13) {
		const std::size_t end = text.find(' ', at);
		fields.push_back(text.substr(at, end - at));
		at = end == std::string::npos ? text.size() : end + 1;
	}
	if (fields.size() < 13)
		return 0.0;
	// Fields 14 and 15 of stat: user and system time in clock ticks.
	return static_cast<double>(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) /
	       static_cast<double>(sysconf(_SC_CLK_TCK));
}

enum Share { Drawing, Painting, Panels, Graphs, Poll, Other, kShares };
const char *const kShareNames[kShares] = {"drawing", "painting", "panels", "graphs", "poll", "other"};

// An application that adds up the CPU time of the main thread's events by
// what they did, each event's own time without the events sent inside it.
class MeteredApplication : public QApplication
{
public:
	using QApplication::QApplication;

	std::map<const QObject *, Share> timers; // the windows' timers and what they drive
	double seconds[kShares] = {};
	std::uint64_t events = 0;

	bool notify(QObject *receiver, QEvent *event) override
	{
		if (QThread::currentThread() != thread())
			return QApplication::notify(receiver, event);
		// Before the event: it may delete its receiver.
		const Share share = shareOf(receiver, event);
		const double start = bench::ThreadCpuSeconds();
		inner_.push_back(0.0);
		const bool result = QApplication::notify(receiver, event);
		const double spent = bench::ThreadCpuSeconds() - start;
		const double nested = inner_.back();
		inner_.pop_back();
		if (!inner_.empty())
			inner_.back() += spent;
		seconds[share] += spent - nested;
		++events;
		return result;
	}

private:
	Share shareOf(const QObject *receiver, const QEvent *event) const
	{
		if (receiver->inherits("QCustomPlot"))
			return Drawing;
		if (event->type() == QEvent::Timer) {
			const auto found = timers.find(receiver);
			return found == timers.end() ? Other : found->second;
		}
		switch (event->type()) {
		case QEvent::Paint:
		case QEvent::UpdateRequest:
		case QEvent::UpdateLater:
		case QEvent::Expose: return Painting;
		default: return Other;
		}
	}

	std::vector<double> inner_;
};

MeteredApplication *application = nullptr;

// Every second, every channel's VMon and IMon a few raw steps off their
// starting value, as a live crate's readings wander.
class MovingReadings
{
public:
	explicit MovingReadings(cratesim::Emulator &crate) : crate_(crate)
	{
		crate_.edit([this](cratesim::Crate &model) {
			for (auto &slot : model.slots) {
				if (!slot)
					continue;
				for (std::size_t c = 0; c < slot->channels.size(); ++c) {
					for (const char *name : {"VMon", "IMon"}) {
						if (cratesim::Param *param = slot->channels[c].params.find(name))
							start_.push_back(param->value +
							                 (apart ? kApartSteps * static_cast<std::uint32_t>(c % 7) : 0));
					}
				}
			}
		});
		thread_ = std::thread([this] { run(); });
	}
	~MovingReadings()
	{
		{
			const std::lock_guard<std::mutex> lock(mutex_);
			stop_ = true;
		}
		wake_.notify_all();
		thread_.join();
	}
	pid_t tid() const { return tid_.load(); }

private:
	void run()
	{
		tid_ = static_cast<pid_t>(gettid());
		std::mt19937 random(4410);
		std::uniform_int_distribution<std::uint32_t> step(0, 40);
		std::unique_lock<std::mutex> lock(mutex_);
		while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; })) {
			crate_.edit([&](cratesim::Crate &model) {
				std::size_t k = 0;
				for (auto &slot : model.slots) {
					if (!slot)
						continue;
					for (auto &channel : slot->channels) {
						for (const char *name : {"VMon", "IMon"}) {
							if (cratesim::Param *param = channel.params.find(name))
								param->value = start_[k++] + step(random);
						}
					}
				}
			});
		}
	}

	cratesim::Emulator &crate_;
	std::vector<std::uint32_t> start_;
	std::mutex mutex_;
	std::condition_variable wake_;
	bool stop_ = false;
	std::atomic<pid_t> tid_{0};
	std::thread thread_;
};

template <typename Window>
std::vector<Window *> windowsOf()
{
	std::vector<Window *> found;
	for (voltaryx::forms::Form *form : voltaryx::forms::Form::loadedForms()) {
		if (auto *window = qobject_cast<Window *>(form))
			found.push_back(window);
	}
	return found;
}

// The fewest points that a plot of any graph window holds.
std::size_t fewestPoints()
{
	std::size_t fewest = SIZE_MAX;
	std::vector<voltaryx::widgets::StripChart *> charts;
	for (frmGraph *graph : windowsOf<frmGraph>())
		charts.push_back(graph->Grafico);
	for (frmR4311Graph *graph : windowsOf<frmR4311Graph>())
		charts.push_back(graph->Grafico);
	for (const auto *chart : charts) {
		for (int p = 1; p <= chart->plotCount(); ++p)
			fewest = std::min(fewest, chart->plot(p)->values().size());
	}
	return charts.empty() ? 0 : fewest;
}

// Makes `window` the active window, as the operator's click on it does: a
// panel and a graph window read what they show from their tag then.
void activate(QWidget *window)
{
	window->activateWindow();
	window->raise();
	if (QTest::qWaitForWindowActive(window, 2000))
		return;
	// An X display without a window manager may keep the focus where it is:
	// the window gets the activation event the window system would send.
	QEvent activation(QEvent::WindowActivate);
	QApplication::sendEvent(window, &activation);
}

// The tag's window among the loaded ones, or nullptr.
voltaryx::forms::Form *windowTagged(const QString &tag)
{
	for (voltaryx::forms::Form *form : voltaryx::forms::Form::loadedForms()) {
		if (form->tag() == tag)
			return form;
	}
	return nullptr;
}

// The program's windows, opened as the operator opens them.
struct Program {
	Program()
	{
		before_crate = threadIds();
		crate.start_in_range(kLoopbackRange);
		main.Show();
		main.h.Connect(QString::fromStdString(kCredentials.user), QString::fromStdString(kCredentials.password), 0,
		               QString::fromStdString(crate.address()));
		// The crate's accept and connection threads are those it started.
		for (pid_t tid : threadIds()) {
			if (!before_crate.contains(tid))
				crate_threads.insert(tid);
		}
		const voltaryx::forms::CrateMap map = main.h.GetCrateMap({.NrOfSlots = true});
		main.showConnected(map.NrOfSlots, QStringLiteral("Mf4410"));
		main.Timer1_Timer();
		for (int slot : kPanelSlots) {
			main.bSlot_Click(slot);
			voltaryx::forms::Form *panel = windowTagged(Main::PanelTag(slot));
			if (panel == nullptr)
				throw std::runtime_error("slot " + std::to_string(slot) + " opened no panel");
			activate(panel);
		}

		main.mGraph_Click();
		const auto graphs = windowsOf<frmGraph>();
		if (graphs.size() != 1)
			throw std::runtime_error("\"&Graph\" opened no graph window");
		frmGraph *graph = graphs.front();
		graph->mPlotAdd_Click();
		frmPlotAdd *picker = nullptr;
		for (QWidget *window : QApplication::topLevelWidgets()) {
			if (auto *found = qobject_cast<frmPlotAdd *>(window))
				picker = found;
		}
		if (picker == nullptr)
			throw std::runtime_error("the plot picker did not open");
		QTreeWidgetItem *channel = picker->tvSysTree->topLevelItem(0)->child(0);
		for (int p = 0; p < channel->childCount(); ++p) {
			if (channel->child(p)->text(0) == QLatin1String("VMon"))
				picker->tvSysTree->setCurrentItem(channel->child(p));
		}
		graph->Grafico_DragDrop(picker->tvSysTree);
		if (graph->PlotCount() != 1)
			throw std::runtime_error("the graph window did not take the plot");
		delete picker;

		voltaryx::panels::frmR4311 *r4311 = nullptr;
		for (auto *panel : windowsOf<voltaryx::panels::frmR4311>())
			r4311 = panel;
		if (r4311 == nullptr)
			throw std::runtime_error("the R4311 panel did not open");
		for (const auto click :
		     {&voltaryx::panels::frmR4311::lblVMon0_Click, &voltaryx::panels::frmR4311::lblIMon0_Click,
		      &voltaryx::panels::frmR4311::lblVMon1_Click, &voltaryx::panels::frmR4311::lblIMon1_Click}) {
			activate(r4311);
			(r4311->*click)();
		}
		if (windowsOf<frmR4311Graph>().size() != 4)
			throw std::runtime_error("the R4311 panel did not open four graph windows");
		for (frmR4311Graph *r4311_graph : windowsOf<frmR4311Graph>()) {
			activate(r4311_graph);
			if (r4311_graph->tagBoard() != kR4311Slot)
				throw std::runtime_error("a macro-channel graph window reads the wrong slot");
		}

		application->timers[&main.Timer1] = Poll;
		for (auto *panel : windowsOf<voltaryx::panels::BoardPanel>())
			application->timers[&panel->ChMon] = Panels;
		application->timers[&graph->Timer1] = Graphs;
		for (auto *r4311_graph : windowsOf<frmR4311Graph>())
			application->timers[&r4311_graph->Timer1] = Graphs;
		if (windowsOf<voltaryx::panels::BoardPanel>().size() != kPanelSlots.size())
			throw std::runtime_error("not every board panel opened");
	}
	~Program()
	{
		for (voltaryx::forms::Form *form : voltaryx::forms::Form::loadedForms()) {
			if (form != &main)
				delete form;
		}
		try {
			main.h.Disconnect();
		} catch (const std::exception &) {}
	}

	std::set<pid_t> before_crate;
	std::set<pid_t> crate_threads;
	cratesim::Emulator crate{cratesim::builtin_crate(), kCredentials};
	Main main{voltaryx::main::programWindowClasses()};
};

Program *program = nullptr;

// What the counters read at one moment.
struct Reading {
	double wall = 0;
	double process = 0;
	double crate = 0; // the emulated crate's threads and the readings' mover
	double main_thread = 0;
	double shares[kShares] = {};
	std::uint64_t events = 0;
	std::size_t requests = 0; // since the reading before
	double x_server = 0;
};

Reading read(const std::set<pid_t> &crate_threads, pid_t x_server)
{
	Reading now;
	now.wall = bench::WallSeconds();
	now.process = bench::ProcessCpuSeconds();
	for (pid_t tid : crate_threads)
		now.crate += threadCpuSeconds(tid);
	now.main_thread = bench::ThreadCpuSeconds();
	std::copy(std::begin(application->seconds), std::end(application->seconds), now.shares);
	now.events = application->events;
	now.requests = program->crate.requests().size();
	program->crate.clear_requests();
	now.x_server = x_server ? processCpuSeconds(x_server) : 0.0;
	return now;
}

// Runs the event loop for `seconds` of wall time.
void runFor(std::chrono::milliseconds time)
{
	QEventLoop loop;
	QTimer::singleShot(time, &loop, &QEventLoop::quit);
	loop.exec();
}

// CPU seconds of the main thread for one value read (client side), over 500 reads.
double cpuPerValueRead()
{
	constexpr int kReads = 500;
	const double start = bench::ThreadCpuSeconds();
	for (int i = 0; i < kReads; ++i)
		benchmark::DoNotOptimize(program->main.h.ParameterValue<double>(0, QStringLiteral("VMon"), 0));
	return (bench::ThreadCpuSeconds() - start) / kReads;
}

// The graph windows as they look with full histories.
void saveScreenshots()
{
	QDir().mkpath(screenshot_folder);
	for (frmGraph *graph : windowsOf<frmGraph>())
		graph->grab().save(screenshot_folder + QStringLiteral("/frmGraph-full.png"));
	int n = 0;
	for (frmR4311Graph *graph : windowsOf<frmR4311Graph>())
		graph->grab().save(screenshot_folder + QStringLiteral("/frmR4311Graph-full-%1.png").arg(n++));
	std::printf("pictures of the graph windows in %s\n", qPrintable(screenshot_folder));
}

void FullLoad(benchmark::State &state)
{
	MovingReadings readings(program->crate);
	std::set<pid_t> crate_threads = program->crate_threads;
	while (readings.tid() == 0)
		std::this_thread::yield();
	crate_threads.insert(readings.tid());
	const pid_t x_server = xServer();
	const double per_read = cpuPerValueRead();
	const std::string load_before = loadAverage();

	std::printf("platform %s, crate %s; %zu windows open; readings %s\n", qPrintable(QGuiApplication::platformName()),
	            program->crate.address().c_str(), voltaryx::forms::Form::loadedForms().size(),
	            apart ? "apart" : "overlapping");
	std::printf("%8s %10s %12s %10s %10s\n", "seconds", "points", "program CPU", "drawing", "requests");
	program->crate.clear_requests();
	const Reading start = read(crate_threads, x_server);
	Reading last = start;
	// Fill: a line a minute until every plot holds its history.
	while (fewestPoints() < kFullHistory && bench::WallSeconds() - start.wall < kLongestFill.count()) {
		runFor(std::chrono::milliseconds(1000));
		if (bench::WallSeconds() - last.wall >= kReportEvery.count() - 0.5 || fewestPoints() >= kFullHistory) {
			const Reading now = read(crate_threads, x_server);
			const double wall = now.wall - last.wall;
			std::printf("%8.0f %10zu %11.1f%% %9.1f%% %10.0f\n", now.wall - start.wall, fewestPoints(),
			            100 * ((now.process - now.crate) - (last.process - last.crate)) / wall,
			            100 * (now.shares[Drawing] - last.shares[Drawing]) / wall,
			            static_cast<double>(now.requests) / wall);
			last = now;
		}
	}
	if (fewestPoints() < kFullHistory) {
		// The ticks came late: the program could not keep up on its CPU.
		if (!screenshot_folder.isEmpty())
			saveScreenshots();
		state.SkipWithError("the histories did not fill");
		for (auto _ : state) {}
		return;
	}
	// Steady state: every history full.
	const Reading from = read(crate_threads, x_server);
	for (auto _ : state)
		runFor(std::chrono::seconds(measure_seconds));
	const Reading to = read(crate_threads, x_server);
	const std::string load_after = loadAverage();
	const double wall = to.wall - from.wall;
	const auto per_second = [wall](double a, double b) { return (b - a) / wall; };
	const double programme = per_second(from.process - from.crate, to.process - to.crate);
	const double requests = static_cast<double>(to.requests) / wall;
	state.SetIterationTime(wall);
	state.counters["program"] = programme;
	state.counters["main"] = per_second(from.main_thread, to.main_thread);
	for (int s = 0; s < kShares; ++s)
		state.counters[kShareNames[s]] = per_second(from.shares[s], to.shares[s]);
	state.counters["calls"] = requests * per_read;
	state.counters["requests"] = requests;

	const double main_thread = per_second(from.main_thread, to.main_thread);
	double attributed = 0;
	std::printf("\nevery plot holds %zu points or more; measured over %.1f s of wall time\n", fewestPoints(), wall);
	std::printf("load average before %s, after %s\n", load_before.c_str(), load_after.c_str());
	std::printf("%-44s %8.2f %% of one core\n", "program (process less the crate's threads)", 100 * programme);
	std::printf("%-44s %8.2f %%\n", "  main thread", 100 * main_thread);
	for (int s = 0; s < kShares; ++s) {
		const double share = per_second(from.shares[s], to.shares[s]);
		attributed += share;
		std::printf("    %-40s %8.2f %%\n", kShareNames[s], 100 * share);
	}
	std::printf("    %-40s %8.2f %%\n", "outside any event", 100 * (main_thread - attributed));
	std::printf("%-44s %8.2f %%\n", "  the program's other threads", 100 * (programme - main_thread));
	std::printf("%-44s %8.2f %% (%.0f requests/s x %.1f us)\n", "calls, about (inside panels, graphs, poll)",
	            100 * requests * per_read, requests, per_read * 1e6);
	std::printf("%-44s %8.2f %%\n", "the emulated crate's threads", 100 * per_second(from.crate, to.crate));
	std::printf("%-44s %8.0f events/s\n", "events metered", static_cast<double>(to.events - from.events) / wall);
	if (x_server)
		std::printf("%-44s %8.2f %%\n", "X server (Xvfb)", 100 * per_second(from.x_server, to.x_server));
	if (!screenshot_folder.isEmpty())
		saveScreenshots();
}
BENCHMARK(FullLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Takes --measure_seconds=N out of the command line.
void takeOwnFlags(int &argc, char **argv)
{
	int kept = 1;
	for (int i = 1; i < argc; ++i) {
		if (std::strncmp(argv[i], "--measure_seconds=", 18) == 0)
			measure_seconds = std::max(1, std::atoi(argv[i] + 18));
		else if (std::strcmp(argv[i], "--apart") == 0)
			apart = true;
		else if (std::strncmp(argv[i], "--screenshots=", 14) == 0)
			screenshot_folder = QString::fromLocal8Bit(argv[i] + 14);
		else
			argv[kept++] = argv[i];
	}
	argc = kept;
	argv[argc] = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
	bench::PinToOneCpu(argc, argv);
	takeOwnFlags(argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	qInstallMessageHandler(bench::DropRaiseWarning);
	try {
		bench::TemporaryRegistry registry;
		MeteredApplication app(argc, argv);
		app.setQuitOnLastWindowClosed(false);
		application = &app;
		voltaryx::forms::setMessageHook([](const voltaryx::forms::Message &message) {
			std::fprintf(stderr, "message: %s\n", qPrintable(message.prompt));
		});
		Program shared;
		program = &shared;
		bench::SideBySide reporter;
		const bool ran = bench::RunAll(argc, argv, reporter);
		program = nullptr;
		application = nullptr;
		return ran ? 0 : 1;
	} catch (const std::exception &failure) {
		std::fprintf(stderr, "bench_full_load: %s\n", failure.what());
		return 1;
	}
}
