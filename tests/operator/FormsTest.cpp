/*
 * Exercises the forms layer with gtest: form loading and unloading, activation, active controls
 * and validation, guarded handlers and message boxes, default and cancel buttons, SendKeys, twip
 * conversion and per-user settings. Message boxes never appear: MessageLog installs a hook for its
 * lifetime that stores each message and restores the previous hook when it goes. Forms are made
 * with `new` and deleted by each test, and flushDeletes runs the deletions that close() leaves
 * pending. Each settings test first points QSettings' per-user INI path at a fresh temporary
 * folder, so its saves and reads stay inside that folder.
 */
#include "forms/Form.h"
#include "forms/MsgBox.h"
#include "forms/SendKeys.h"
#include "forms/Settings.h"
#include "forms/Twips.h"

#include "WithheldActivation.h"

#include <automation/client.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace voltaryx::forms;

namespace {

// A Form with two line edits on its client area that counts its Form_Load and Form_Activate calls,
// so tests can check how often the base class runs each; activateOnce is made public for the
// activation tests.
class CountingForm : public Form
{
public:
	CountingForm()
	{
		// The edits are children of client(), not of the form itself; the second sits 40 pixels
		// lower so the two do not overlap and focus can be moved between them.
		first = new QLineEdit(client());
		second = new QLineEdit(client());
		second->move(0, 40);
	}

	int loads = 0;
	int activations = 0;
	QLineEdit *first;
	QLineEdit *second;

	using Form::activateOnce;

protected:
	void Form_Load() override { ++loads; }
	void Form_Activate() override { ++activations; }
};

// ASSERT_TRUE in a void helper returns from this helper only, so a window that never becomes
// active fails the test while the caller's later lines still run.
void activate(QWidget *window)
{
	window->show();
	window->activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void flushDeletes()
{
	// Runs the deletions queued by deleteLater without entering an event loop, so a QPointer to a
	// closed form is null right after this call.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Collects message boxes instead of showing them.
class MessageLog
{
public:
	MessageLog()
	{
		// The hook captures `this`, so messages raised while this log lives land in `messages`;
		// the destructor puts back whatever hook was installed before.
		previous_ = setMessageHook([this](const Message &m) { messages.push_back(m); });
	}
	~MessageLog() { setMessageHook(previous_); }
	std::vector<Message> messages;

private:
	MessageHook previous_;
};

// setCaption loads b before a is shown, so b comes first in loadedForms; a's Show followed by
// load, and b's later Show, must not run Form_Load a second time.
TEST(Form, LoadsOnceAndListsLoadedWindowsInLoadOrder)
{
	QPointer<CountingForm> a = new CountingForm;
	QPointer<CountingForm> b = new CountingForm;
	EXPECT_FALSE(a->isLoaded());
	b->setCaption("R4311 - Channels monitor - Slot 5"); // captioning loads
	b->setTag("Mon5");
	a->Show();
	a->load();
	b->Show();
	EXPECT_EQ(a->loads, 1);
	EXPECT_EQ(b->loads, 1);
	EXPECT_EQ(Form::loadedForms(), (std::vector<Form *>{b, a}));

	// close() takes the form off loadedForms at once, but the object itself lives until the
	// deferred delete is run.
	a->close(); // unloads at once, deletes later
	EXPECT_EQ(Form::loadedForms(), (std::vector<Form *>{b}));
	flushDeletes();
	EXPECT_TRUE(a.isNull());
	delete b;
	EXPECT_TRUE(Form::loadedForms().empty());
}

// Each time the activation moves from one form to another, the newly active form's Form_Activate
// runs once more.
TEST(Form, ActivateRunsWhenComingFromAnotherWindowOfTheProgram)
{
	auto *a = new CountingForm;
	auto *b = new CountingForm;
	activate(a);
	EXPECT_EQ(a->activations, 1);
	activate(b);
	EXPECT_EQ(b->activations, 1);
	activate(a);
	EXPECT_EQ(a->activations, 2);
	EXPECT_EQ(Form::activeForm(), a);

	// a window that is not a form (a message box, say) does not count
	QWidget box;
	// Going to a plain QWidget and back is not a change between two forms, so a's count stays at
	// 2.
	activate(&box);
	activate(a);
	EXPECT_EQ(a->activations, 2);
	delete a;
	delete b;
}

TEST(Form, FirstShowActivatesWhenTheWindowSystemDoesNot)
{
	// While this fixture lives the platform's activation is never delivered, so the first Show
	// must run Form_Activate itself, exactly once.
	const panel_fixture::WithheldActivation withheld;
	auto *shown = new CountingForm;
	shown->Show();
	ASSERT_TRUE(QTest::qWaitForWindowActive(shown)); // the platform's activation, never delivered
	EXPECT_EQ(shown->loads, 1);
	EXPECT_EQ(shown->activations, 1);
	// Neither activateOnce nor a second Show may run Form_Activate again once Show has already run
	// it.
	shown->activateOnce(); // a tick or a write that needs what activation reads
	shown->Show();
	EXPECT_EQ(shown->activations, 1);

	// A window that is loaded but not shown activates at its first need too.
	auto *loaded = new CountingForm;
	// A form that is only loaded does not activate; the first activateOnce runs Form_Activate and
	// the second finds it already done.
	loaded->load();
	EXPECT_EQ(loaded->activations, 0);
	loaded->activateOnce();
	loaded->activateOnce();
	EXPECT_EQ(loaded->activations, 1);
	delete shown;
	delete loaded;
}

// Unlike the plain-widget case above, after an activation that Show ran because the platform
// withheld it, a real activation coming from a non-form window still counts, and activateOnce then
// adds nothing.
TEST(Form, ActivationAfterAWithheldOneStillRuns)
{
	auto *a = new CountingForm;
	{
		const panel_fixture::WithheldActivation withheld;
		a->Show();
		ASSERT_TRUE(QTest::qWaitForWindowActive(a));
	}
	EXPECT_EQ(a->activations, 1);
	QWidget elsewhere; // not a window of the program's own
	activate(&elsewhere);
	activate(a); // the operator clicks the window later
	EXPECT_EQ(a->activations, 2);
	a->activateOnce();
	EXPECT_EQ(a->activations, 2);
	delete a;
}

TEST(Form, ActiveControlStaysWhileAnotherWindowIsActive)
{
	auto *a = new CountingForm;
	auto *b = new CountingForm;
	activate(a);
	a->second->setFocus();
	EXPECT_EQ(a->activeControl(), a->second);
	// isActiveControl is true for a widget that contains the focused control, so the client area
	// holding `second` counts while `first` does not.
	EXPECT_TRUE(a->isActiveControl(a->client())); // contains it
	EXPECT_FALSE(a->isActiveControl(a->first));

	// Each form keeps its own active control: focusing b's edit leaves a's recorded control
	// unchanged.
	activate(b);
	b->first->setFocus();
	EXPECT_EQ(b->activeControl(), b->first);
	EXPECT_EQ(a->activeControl(), a->second);
	delete a;
	delete b;
}

TEST(Form, ValidateRunsWhenTheFocusMovesToAnotherControlOfTheWindow)
{
	auto *a = new CountingForm;
	auto *b = new CountingForm;
	int validations = 0;
	// The handler is attached to `first` only; it fires when the focus leaves that edit for
	// another control of the same window.
	a->setValidateHandler(a->first, [&] { ++validations; });
	activate(a);
	a->first->setFocus();
	a->second->setFocus();
	EXPECT_EQ(validations, 1);
	a->first->setFocus();
	EXPECT_EQ(validations, 1); // only leaving the watched control counts

	// Focus that moves to another window does not count as leaving the control; activating a again
	// puts the focus back on `first`, and moving it to `second` then validates.
	activate(b); // to another window: no validation
	b->first->setFocus();
	EXPECT_EQ(validations, 1);
	activate(a); // back on the watched control, then on to the other
	a->second->setFocus();
	EXPECT_EQ(validations, 2);
	delete a;
	delete b;
}

TEST(Form, GuardedHandlersReportFailuresInAMessage)
{
	MessageLog log;
	auto *a = new CountingForm;
	// Guarded returns true when the handler finishes and false when it throws; a thrown message
	// becomes a Critical box owned by the given form.
	EXPECT_TRUE(Guarded(a, [] {}));
	EXPECT_FALSE(Guarded(a, [] { throw std::runtime_error("Board removed."); }));
	ASSERT_EQ(log.messages.size(), 1u);
	EXPECT_EQ(log.messages[0].prompt, "Board removed.");
	EXPECT_EQ(log.messages[0].icon, MsgIcon::Critical);
	EXPECT_EQ(log.messages[0].owner, a);

	// A plain MsgBox carries the title given and no icon.
	MsgBox(a, "IP Address not valid.", "IP Address");
	ASSERT_EQ(log.messages.size(), 2u);
	EXPECT_EQ(log.messages[1].title, "IP Address");
	EXPECT_EQ(log.messages[1].icon, MsgIcon::None);

	// A failed control call is told in words; dispatch ids and status codes are not shown.
	EXPECT_FALSE(Guarded(a, [] { throw automation::Error(automation::E_FAIL, "Invoke of dispatch id 13"); }));
	ASSERT_EQ(log.messages.size(), 3u);
	EXPECT_TRUE(log.messages[2].prompt.startsWith("A request to the crate failed"));
	EXPECT_FALSE(log.messages[2].prompt.contains("dispatch"));
	EXPECT_FALSE(log.messages[2].prompt.contains("E_FAIL"));
	delete a;
}

TEST(Form, ShowModalReturnsWhenHidden)
{
	auto *dialog = new CountingForm;
	bool modal_while_shown = false;
	// The zero-delay timer fires inside the nested event loop that showModal runs, so it sees the
	// dialog visible and application-modal before hiding it.
	QTimer::singleShot(0, dialog, [&] {
		modal_while_shown = dialog->isVisible() && dialog->windowModality() == Qt::ApplicationModal;
		dialog->hide();
	});
	// showModal returns once the dialog is hidden; the dialog stays loaded and its modality is set
	// back to NonModal.
	dialog->showModal();
	EXPECT_TRUE(modal_while_shown);
	EXPECT_EQ(dialog->loads, 1);
	EXPECT_TRUE(dialog->isLoaded()); // hidden, not unloaded
	EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
	delete dialog;
}

TEST(Form, EnterAndEscClickTheDefaultAndCancelButtons)
{
	auto *dialog = new CountingForm;
	auto *ok = new QPushButton("OK", dialog->client());
	auto *cancel = new QPushButton("Cancel", dialog->client());
	int oks = 0;
	int cancels = 0;
	QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
	QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
	dialog->setDefaultButton(ok);
	dialog->setCancelButton(cancel);
	activate(dialog);
	dialog->first->setFocus();
	// Enter on the edit clicks the default button and Esc clicks the cancel button; Enter on a
	// focused button clicks that button, not the default one.
	QTest::keyClick(dialog->first, Qt::Key_Return);
	QTest::keyClick(dialog->first, Qt::Key_Escape);
	EXPECT_EQ(oks, 1);
	EXPECT_EQ(cancels, 1);
	cancel->setFocus();
	QTest::keyClick(cancel, Qt::Key_Return); // Enter on a button clicks that button
	EXPECT_EQ(oks, 1);
	EXPECT_EQ(cancels, 2);
	delete dialog;
}

TEST(SendKeys, HomeShiftEndSelectsTheWholeText)
{
	QLineEdit edit("operator");
	edit.setCursorPosition(3);
	// + applies Shift to the next key, so Home then Shift+End selects all of "operator" whatever
	// the cursor's position.
	ASSERT_TRUE(SendKeys(&edit, "{Home}+{End}"));
	EXPECT_EQ(edit.selectedText(), "operator");
	EXPECT_EQ(edit.selectionStart(), 0);

	// {+} types a literal plus: "ab" replaces the selection, "+" gives "ab+", Left puts the cursor
	// before the plus, and "c" gives "abc+".
	ASSERT_TRUE(SendKeys(&edit, "ab{+}{Left}c"));
	EXPECT_EQ(edit.text(), "abc+");
}

TEST(SendKeys, RejectsMalformedTextsAndSendsNothing)
{
	QLineEdit edit("keep");
	// An unknown key name, an unclosed brace, a stray closing brace, a modifier with no key after
	// it, and empty braces are each rejected; the text staying "keep" shows that nothing was
	// typed.
	for (const char *keys : {"{Nope}", "{Home", "x}", "+", "ab^", "{}"}) {
		SCOPED_TRACE(keys);
		EXPECT_FALSE(SendKeys(&edit, keys));
	}
	EXPECT_FALSE(SendKeys(nullptr, "{Home}"));
	EXPECT_EQ(edit.text(), "keep");
}

// Fifteen twips make one pixel: 1440 gives 96, -60 gives -4, and 5295 by 3915 gives 353 by 261.
TEST(Twips, FifteenTwipsMakeOnePixel)
{
	EXPECT_EQ(twipsToPixels(1440), 96);
	EXPECT_EQ(twipsToPixels(15), 1);
	EXPECT_EQ(twipsToPixels(-60), -4);
	EXPECT_EQ(pixelsToTwips(96), 1440);
	EXPECT_EQ(twipsRect(2580, -60, 5295, 3915), QRect(172, -4, 353, 261));
	auto *form = new CountingForm;
	// 8175 by 5205 twips divided by 15 gives a client area of 545 by 347 pixels.
	form->setClientSize(8175, 5205);
	form->show();
	EXPECT_EQ(form->client()->size(), QSize(545, 347));
	delete form;
}

TEST(Settings, RoundTripThroughThePerUserStore)
{
	QTemporaryDir home;
	ASSERT_TRUE(home.isValid());
	// Redirects per-user INI files into the temporary folder, so the store is the file Tolm.ini
	// under `home`.
	QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());

	EXPECT_EQ(GetSetting("Tolm", "Voltaryx", "IPAddress", "fallback"), "fallback");
	ASSERT_TRUE(SaveSetting("Tolm", "Voltaryx", "IPAddress", "127.0.6.1"));
	EXPECT_EQ(GetSetting("Tolm", "Voltaryx", "IPAddress"), "127.0.6.1");
	// A key that is missing from the store, with no default given, reads back as an empty string.
	EXPECT_EQ(GetSetting("Tolm", "Other", "IPAddress"), "");

	QFile file(home.filePath("Tolm.ini"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const QByteArray text = file.readAll();
	EXPECT_TRUE(text.contains("[Voltaryx]"));
	EXPECT_TRUE(text.contains("IPAddress=127.0.6.1"));
}

// Saving into `home` fails, each time, with a reason that names the file
// and holds `why`, and stores nothing.
void expectSaveFails(const QTemporaryDir &home, const QString &why)
{
	// Saving twice checks that the failure repeats with the same reason rather than passing on the
	// second try.
	for (int save = 0; save < 2; ++save) {
		QString failure;
		EXPECT_FALSE(SaveSetting("Tolm", "Voltaryx", "IPAddress", "127.0.6.3", &failure));
		EXPECT_TRUE(failure.contains(home.path())) << qPrintable(failure);
		EXPECT_TRUE(failure.contains(why)) << qPrintable(failure);
	}
	// The failed value must not be readable afterwards.
	EXPECT_NE(GetSetting("Tolm", "Voltaryx", "IPAddress"), "127.0.6.3");
}

// A store that cannot be written fails the save and says why; a lock that
// cannot be taken is waited for only a bounded time, so the save returns.
TEST(Settings, SaveThatCannotBeWrittenSaysWhy)
{
	// Each case makes a folder where the lock file or the settings file would go, so the save
	// cannot create or write it.
	const struct {
		const char *folder; // made in the store's place
		const char *why;
	} cases[] = {
	    {"Tolm.ini.lock", "the lock %/Tolm.ini.lock of the settings was not free within 1000 ms"},
	    {"Tolm.ini", "the settings file %/Tolm.ini cannot be written"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.folder);
		QTemporaryDir home;
		ASSERT_TRUE(home.isValid());
		QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
		ASSERT_TRUE(QDir(home.path()).mkdir(c.folder));
		// Each % in the expected reason stands for the temporary folder's path and is replaced
		// with it.
		expectSaveFails(home, QString::fromLatin1(c.why).replace(u'%', home.path()));
	}
}

TEST(Settings, SaveToAReadOnlyFileSaysWhy)
{
	QTemporaryDir home;
	ASSERT_TRUE(home.isValid());
	QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
	ASSERT_TRUE(SaveSetting("Tolm", "Voltaryx", "IPAddress", "127.0.6.1"));
	const QString ini = home.filePath("Tolm.ini");
	ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
	// If the read-only file can still be opened for writing, the process ignores file permissions,
	// so only the save is checked and the rest is skipped.
	if (QFile(ini).open(QIODevice::ReadWrite)) {
		// As root a read-only file is written all the same.
		EXPECT_TRUE(SaveSetting("Tolm", "Voltaryx", "IPAddress", "127.0.6.2"));
		GTEST_SKIP() << "this process writes read-only files (root): a folder in the file's place shows the case";
	}
	// Here the file exists but is read-only, so the reason holds the system's error text.
	expectSaveFails(home, QStringLiteral("Tolm.ini cannot be written: Permission denied"));
}

} // namespace
