/*
 * Shared pieces for the R4311 window tests. Crate starts an emulator for a given crate layout,
 * connects a PowerSupply to it, and then clears the request log so that only requests caused by
 * the test are kept. requests() decodes each logged payload into a Request, and channelReads and
 * anyWrite answer from those decoded requests. The free functions prepare the process: they
 * register the module in a temporary configuration directory, keep a spare window that can take
 * focus, delete the other loaded forms and, when asked, save screenshots.
 */
#include "R4311Fixture.h"

#include <automation/automation.h>

#include "forms/Form.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>

namespace r4311test {
namespace {

constexpr std::size_t kKeyBytes = 4;

// Reads the big-endian 16-bit number at `at`; false past the end.
bool u16At(const cratesim::Bytes &bytes, std::size_t at, int &value)
{
	if (at + 2 > bytes.size())
		return false;
	// Bytes 0x00 0x0E give 14.
	value = (bytes[at] << 8) | bytes[at + 1];
	return true;
}

} // namespace

// Decoding stops at the first field that is missing and returns what it has; commands other than
// the two channel-parameter ones keep only their name.
Request decode(const cratesim::Bytes &payload)
{
	Request request;
	const auto colon = std::find(payload.begin(), payload.end(), std::uint8_t{':'});
	request.command.assign(payload.begin(), colon);
	if (request.command != "GETCHPARAM" && request.command != "SETCHPARAM")
		return request;
	// name ':' key ':' slot ':' parameter ':' count ':' channels [':' value]
	std::size_t at = request.command.size() + 1 + kKeyBytes + 1;
	// For "GETCHPARAM" the slot starts at 10 + 1 + 4 + 1 = 16.
	if (!u16At(payload, at, request.slot))
		return request;
	// Skips the two slot bytes and the colon after them.
	at += 3;
	const auto name_end = std::find(payload.begin() + static_cast<std::ptrdiff_t>(at), payload.end(), ':');
	request.parameter =
	    QString::fromLatin1(reinterpret_cast<const char *>(payload.data() + at),
	                        static_cast<qsizetype>(name_end - payload.begin()) - static_cast<qsizetype>(at));
	// With no colon after the name, at lands past the end, so the count read fails and channels
	// stay empty.
	at = static_cast<std::size_t>(name_end - payload.begin()) + 1;
	int count = 0;
	if (!u16At(payload, at, count))
		return request;
	at += 3;
	// A payload holding fewer channels than its count yields only the channels present; the
	// trailing value is not decoded.
	for (int i = 0; i < count; ++i) {
		int channel = 0;
		if (!u16At(payload, at + 2 * static_cast<std::size_t>(i), channel))
			break;
		request.channels.push_back(channel);
	}
	return request;
}

Crate::Crate(cratesim::Crate crate)
    : emulator_(std::make_unique<cratesim::Emulator>(std::move(crate), cratesim::Credentials{kUser, kPassword})),
      h_(voltaryx::forms::PowerSupply::create())
{
	emulator_->start_in_range(kRange);
	h_.Connect(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), 0,
	           QString::fromStdString(emulator_->address()));
	// Dropping the requests made by Connect means the log starts with what the test itself
	// triggers.
	emulator_->clear_requests();
}

Crate::~Crate()
{
	try {
		h_.Disconnect();
	} catch (const std::exception &) {
		// Already gone: a test disconnected or stopped the crate.
	}
}

// The whole log is decoded again on each call, so the result covers every request made so far.
std::vector<Request> Crate::requests() const
{
	std::vector<Request> decoded;
	for (const cratesim::Bytes &payload : emulator_->requests())
		decoded.push_back(decode(payload));
	return decoded;
}

// Channels are appended in request order, and repeated reads keep their duplicates.
std::vector<int> Crate::channelReads(const QString &parameter) const
{
	std::vector<int> channels;
	for (const Request &request : requests()) {
		if (request.command == "GETCHPARAM" && request.parameter == parameter)
			channels.insert(channels.end(), request.channels.begin(), request.channels.end());
	}
	return channels;
}

bool Crate::anyWrite() const
{
	for (const Request &request : requests()) {
		// rfind(prefix, 0) == 0 tests whether the command starts with the prefix.
		if (request.command.rfind("SET", 0) == 0 || request.command.rfind("KILL", 0) == 0 ||
		    request.command.rfind("CLRALARM", 0) == 0)
			return true;
	}
	return false;
}

bool registerControl()
{
	// Being static, the directory and the registration written into it last until the process
	// exits; the variable is set before the module is loaded.
	static QTemporaryDir config;
	if (!config.isValid() || setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1) != 0)
		return false;
	const char *path = TENVOLT_MODULE_PATH;
	void *module = dlopen(path, RTLD_NOW);
	auto registration =
	    module ? reinterpret_cast<automation::DllRegisterServerFn>(dlsym(module, "DllRegisterServer")) : nullptr;
	if (registration == nullptr || registration() != automation::S_OK) {
		std::fprintf(stderr, "cannot register the control module %s\n", path);
		return false;
	}
	return true;
}

bool activateAnotherWindow()
{
	// QPointer becomes null if the form is destroyed, so a new one is made on the next call; with
	// WA_DeleteOnClose off, closing it does not destroy it.
	static QPointer<voltaryx::forms::Form> other;
	if (!other) {
		other = new voltaryx::forms::Form;
		other->setCaption(QStringLiteral("another window"));
		other->setAttribute(Qt::WA_DeleteOnClose, false);
	}
	other->Show();
	return QTest::qWaitForWindowActive(other);
}

void closeAllWindows()
{
	for (voltaryx::forms::Form *form : voltaryx::forms::Form::loadedForms()) {
		// This spares the form with the same text that activateAnotherWindow passes to setCaption.
		if (form->windowTitle() != QLatin1String("another window"))
			delete form;
	}
}

void screenshot(QWidget *window, const char *name)
{
	// Nothing is saved unless VOLTARYX_SCREENSHOTS is set; mkpath creates any missing parent
	// folders.
	const QByteArray folder = qgetenv("VOLTARYX_SCREENSHOTS");
	if (folder.isEmpty())
		return;
	QDir().mkpath(QString::fromLocal8Bit(folder));
	window->grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace r4311test
