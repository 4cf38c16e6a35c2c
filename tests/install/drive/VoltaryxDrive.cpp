// A Qt generic plug-in that drives an installed Voltaryx as an operator
// would, so that a test can start the program itself, not a copy built for
// the test. Loaded into the program with
//   QT_PLUGIN_PATH=<folder of generic/> QT_QPA_GENERIC_PLUGINS=voltaryxdrive
// it waits for the main window, chooses Connection > Connect, fills in the
// connect dialog from VOLTARYX_DRIVE_ADDRESS, VOLTARYX_DRIVE_USER and
// VOLTARYX_DRIVE_PASSWORD, clicks OK, waits for the first poll to name the
// slots and prints, one a line:
//   slot N: <text of the slot button>      for every shown slot button
//   model: <the crate model>
//   loaded: <path>                          for every project library in the process
// then chooses Connection > Exit. A message box on the way is printed
// ("message: ...") and ends the program with 1, and so does a step that does
// not come within 30 s.
#include <link.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kStepMs = 50;
constexpr qint64 kGiveUpMs = 30000;

QWidget *shownWindow(const char *name)
{
	for (QWidget *window : QApplication::topLevelWidgets()) {
		if (window->isVisible() && window->objectName() == QLatin1String(name))
			return window;
	}
	return nullptr;
}

QAction *action(QWidget &window, const char *text)
{
	for (QAction *candidate : window.findChildren<QAction *>()) {
		if (candidate->text() == QLatin1String(text))
			return candidate;
	}
	return nullptr;
}

void setField(QWidget &dialog, const QString &name, const QString &text)
{
	if (auto *field = dialog.findChild<QLineEdit *>(name))
		field->setText(text);
}

// The project's libraries and module that the process has loaded.
int printLoaded(dl_phdr_info *info, size_t, void *)
{
	static const char *const kNames[] = {"/libmf4410lib.so", "/libtolmbridge.so", "/libautomation.so",
	                                     "/TOLM_Tenvolt.so"};
	for (const char *name : kNames) {
		if (std::strstr(info->dlpi_name, name) != nullptr)
			std::printf("loaded: %s\n", info->dlpi_name);
	}
	return 0;
}

class Driver : public QObject
{
public:
	Driver()
	{
		clock_.start();
		QTimer::singleShot(kStepMs, this, [this] { step(); });
	}

private:
	enum class Stage { MainWindow, ConnectDialog, SlotNames, Done };

	void step()
	{
		if (stage_ == Stage::Done)
			return;
		for (QWidget *window : QApplication::topLevelWidgets()) {
			if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
				return finish(1, "message: " + box->text());
		}
		if (clock_.elapsed() > kGiveUpMs)
			return finish(1, QStringLiteral("drive: gave up waiting, at step %1").arg(static_cast<int>(stage_)));
		switch (stage_) {
		case Stage::MainWindow:
			if (QWidget *main = shownWindow("Main")) {
				if (QAction *connect = action(*main, "&Connect")) {
					stage_ = Stage::ConnectDialog;
					// The dialog is modal: its loop runs the next steps.
					QTimer::singleShot(0, connect, &QAction::trigger);
				}
			}
			break;
		case Stage::ConnectDialog:
			if (QWidget *dialog = shownWindow("frmLogin")) {
				const QStringList octets = qEnvironmentVariable("VOLTARYX_DRIVE_ADDRESS").split(u'.');
				for (int i = 0; i < 4; ++i)
					setField(*dialog, QStringLiteral("eIP(%1)").arg(i), octets.value(i));
				setField(*dialog, QStringLiteral("txtUserName"), qEnvironmentVariable("VOLTARYX_DRIVE_USER"));
				setField(*dialog, QStringLiteral("txtPassword"), qEnvironmentVariable("VOLTARYX_DRIVE_PASSWORD"));
				for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
					if (button->text() == QLatin1String("OK")) {
						stage_ = Stage::SlotNames;
						QTimer::singleShot(0, button, &QPushButton::click);
					}
				}
			}
			break;
		case Stage::SlotNames:
			if (QWidget *main = shownWindow("Main"); main && !shownWindow("frmLogin")) {
				auto *first = main->findChild<QPushButton *>(QStringLiteral("bSlot(0)"));
				if (first && first->isVisible() && first->text().contains(u'-')) {
					for (int i = 0; i < 16; ++i) {
						auto *button = main->findChild<QPushButton *>(QStringLiteral("bSlot(%1)").arg(i));
						if (button && button->isVisible())
							std::printf("slot %d: %s\n", i, qPrintable(button->text()));
					}
					if (auto *model = main->findChild<QLabel *>(QStringLiteral("lblSysModel")))
						std::printf("model: %s\n", qPrintable(model->text()));
					dl_iterate_phdr(printLoaded, nullptr);
					std::fflush(stdout);
					stage_ = Stage::Done;
					if (QAction *exit = action(*main, "&Exit"))
						QTimer::singleShot(0, exit, &QAction::trigger);
					return;
				}
			}
			break;
		case Stage::Done: return;
		}
		QTimer::singleShot(kStepMs, this, [this] { step(); });
	}

	void finish(int status, const QString &why)
	{
		std::printf("%s\n", qPrintable(why));
		std::fflush(stdout);
		stage_ = Stage::Done;
		QCoreApplication::exit(status);
	}

	QElapsedTimer clock_;
	Stage stage_ = Stage::MainWindow;
};

} // namespace

class VoltaryxDrive : public QGenericPlugin
{
	Q_OBJECT
	Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "drive.json")

public:
	QObject *create(const QString &, const QString &) override { return new Driver; }
};

#include "VoltaryxDrive.moc"
