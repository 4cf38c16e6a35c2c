// What the board panel tests share: the control registered in a temporary
// registry of the test process, an emulated crate on a loopback range of the
// test's own with the control connected to it, the panel opened as the main
// window opens it, the crate's requests in readable form, captured message
// boxes and screenshots (when VOLTARYX_SCREENSHOTS names a folder).
#ifndef VOLTARYX_TESTS_PANELFIXTURE_H
#define VOLTARYX_TESTS_PANELFIXTURE_H

#include "RuntimeDir.h"
#include "forms/Form.h"
#include "forms/MsgBox.h"
#include "forms/PowerSupply.h"

#include "WithheldActivation.h"

#include <automation/automation.h>
#include <cratesim/emulator.hpp>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace panel_fixture {

inline constexpr char kUser[] = "operator";
inline constexpr char kPassword[] = "panel-test";

// A request as a line: "GETCHPARAM V0Set 3", "GETBDPARAM Temp",
// "GETCHNAME 3", "SETCHPARAM V0Set 3", "SETCHNAME 3 name"; other commands
// by their name alone.
inline QString describeRequest(const cratesim::Bytes &payload)
{
	const std::string all(payload.begin(), payload.end());
	const std::size_t colon = all.find(':');
	const QString command = QString::fromStdString(all.substr(0, colon));
	constexpr std::size_t kKey = 4;
	if (colon == std::string::npos || all.size() < colon + kKey + 2)
		return command;
	const std::string args = all.substr(colon + kKey + 2);
	const auto u16 = [&](std::size_t at) {
		return at + 1 < args.size()
		           ? (static_cast<unsigned char>(args[at]) << 8) | static_cast<unsigned char>(args[at + 1])
		           : -1;
	};
	// slot(2) ':' name ':' ..., the name ending at the next ':'.
	const auto nameAt = [&](std::size_t at) { return args.substr(at, args.find(':', at) - at); };
	if (command == QLatin1String("GETCHPARAM") || command == QLatin1String("SETCHPARAM")) {
		const std::string name = nameAt(3);
		const std::size_t after = 3 + name.size() + 1 + (command == QLatin1String("SETCHPARAM") ? 5 : 0);
		return QStringLiteral("%1 %2 %3").arg(command, QString::fromStdString(name)).arg(u16(after + 3));
	}
	if (command == QLatin1String("GETBDPARAM"))
		return QStringLiteral("%1 %2").arg(command, QString::fromStdString(nameAt(0)));
	if (command == QLatin1String("GETCHNAME"))
		return QStringLiteral("%1 %2").arg(command).arg(u16(6));
	if (command == QLatin1String("SETCHNAME")) {
		const std::string rest = args.substr(3);
		const std::size_t tail = rest.size() >= 6 ? rest.size() - 6 : 0; // ':' count(2) ':' channel(2)
		const std::string name = rest.substr(0, tail);
		return QStringLiteral("%1 %2 %3").arg(command).arg(u16(3 + tail + 4)).arg(QString::fromStdString(name));
	}
	return command;
}

// The crate answers the next request of `command` with an error.
inline cratesim::Fault refusal(const char *command, std::int16_t status = 109,
                               const char *message = "Value out of range")
{
	cratesim::Fault fault;
	fault.command = command;
	fault.action = cratesim::FaultAction::reply_with;
	fault.status = status;
	fault.message = message;
	return fault;
}

inline void screenshot(QWidget *window, const QString &name)
{
	const QByteArray folder = qgetenv("VOLTARYX_SCREENSHOTS");
	if (folder.isEmpty())
		return;
	QDir().mkpath(QString::fromLocal8Bit(folder));
	window->grab().save(QString::fromLocal8Bit(folder) + u'/' + name + QStringLiteral(".png"));
}

// An emulated crate (simulation off) on the first free address of `range`,
// the control connected to it, and the message boxes shown meanwhile.
class PanelCrate
{
public:
	explicit PanelCrate(const char *range, cratesim::Crate crate = cratesim::builtin_crate())
	    : h(voltaryx::forms::PowerSupply::create()),
	      crate_(std::make_unique<cratesim::Emulator>(std::move(crate), cratesim::Credentials{kUser, kPassword}))
	{
		crate_->start_in_range(range);
		h.Connect(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), 0,
		          QString::fromStdString(crate_->address()));
		previous_hook_ = voltaryx::forms::setMessageHook([this](const voltaryx::forms::Message &message) {
			messages.push_back(message);
			if (on_message)
				on_message(message);
		});
	}
	~PanelCrate()
	{
		voltaryx::forms::setMessageHook(previous_hook_);
		try {
			h.Disconnect();
		} catch (const std::exception &) {}
	}
	PanelCrate(const PanelCrate &) = delete;
	PanelCrate &operator=(const PanelCrate &) = delete;

	cratesim::Emulator &crate() { return *crate_; }

	// The requests since the last clear, as describeRequest() gives them.
	QStringList requests() const
	{
		QStringList lines;
		for (const cratesim::Bytes &payload : crate_->requests())
			lines << describeRequest(payload);
		return lines;
	}

	voltaryx::forms::PowerSupply h;
	std::vector<voltaryx::forms::Message> messages;
	std::function<void(const voltaryx::forms::Message &)> on_message; // runs while a box "waits"

private:
	std::unique_ptr<cratesim::Emulator> crate_;
	voltaryx::forms::MessageHook previous_hook_;
};

// Creates a panel of class Panel for `slot` as the main window does (caption,
// tag, shown modeless) and waits until it is the active window.
template <typename Panel>
QPointer<Panel> openPanel(voltaryx::forms::PowerSupply &h, int slot, const QString &code)
{
	QPointer<Panel> panel = new Panel(h);
	panel->setCaption(code + QStringLiteral(" - Channels monitor - Slot ") + QString::number(slot));
	panel->setTag(QStringLiteral("Mon") + QString::number(slot));
	panel->Show();
	if (!QTest::qWaitForWindowActive(panel))
		qWarning("the panel did not become active");
	return panel;
}

// Lets the windows that closed go (they delete themselves later).
inline void deleteClosedWindows()
{
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main() of a window test: registers the control module in a temporary
// registry and settings store, starts the application on the offscreen
// platform, runs `prepare` on it and then the Qt Test class Test.
template <typename Test>
int runWindowTests(int argc, char *argv[], const std::function<void(QApplication &)> &prepare = {})
{
	const OwnRuntimeDir runtime;
	QTemporaryDir config;
	// The system's registry and settings folder is one that does not exist.
	if (!config.isValid() || setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1) != 0 ||
	    setenv("XDG_CONFIG_DIRS", config.filePath(QStringLiteral("system")).toLocal8Bit().constData(), 1) != 0)
		return 2;
	const char *path = TENVOLT_MODULE_PATH;
	void *module = dlopen(path, RTLD_NOW);
	auto registration =
	    module ? reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer")) : nullptr;
	if (registration == nullptr || registration() != automation::S_OK) {
		std::fprintf(stderr, "cannot register the control module %s\n", path);
		return 2;
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
		qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication app(argc, argv);
	app.setQuitOnLastWindowClosed(false);
	if (prepare)
		prepare(app);
	Test test;
	return QTest::qExec(&test, argc, argv);
}

} // namespace panel_fixture

#endif
