/*
 * Gives Qt main windows a form life cycle. load runs Form_Load once and lists the form
 * program-wide until unload, and activation runs Form_Activate. A single FocusWatch sends each
 * application focus change to the form that owns the new focus. That form records the active
 * control and runs the validate handler of the control losing focus. Return, Enter and Escape
 * click the form's default and cancel buttons.
 */
#include "forms/Form.h"

#include "forms/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>

#include <algorithm>

namespace voltaryx::forms {
namespace {

// Built on first use; load adds, unload removes, and loadedForms returns a copy.
std::vector<Form *> &loaded()
{
	static std::vector<Form *> forms;
	return forms;
}

// The form that last got WindowActivate; the QPointer turns null if that form is destroyed.
QPointer<Form> &lastActive()
{
	static QPointer<Form> form;
	return form;
}

// Null when the widget is null or its top-level window is not a Form.
Form *formOf(QWidget *widget)
{
	return widget ? qobject_cast<Form *>(widget->window()) : nullptr;
}

// A control's validate handler, kept as a child of the control so that it
// goes with it.
class ValidateHook : public QObject
{
public:
	ValidateHook(QWidget *control, std::function<void()> handler) : QObject(control), handler_(std::move(handler))
	{
		setObjectName(kName);
	}

	// Looks only among direct children; focusMoved walks the parents itself.
	static ValidateHook *of(const QWidget *control)
	{
		return dynamic_cast<ValidateHook *>(control->findChild<QObject *>(kName, Qt::FindDirectChildrenOnly));
	}

	static inline const QString kName = QStringLiteral("voltaryx_validate_hook");

	std::function<void()> handler_;
};

} // namespace

// Routes the application's focus changes to the windows they concern; one
// instance for the program, made with the first window.
class FocusWatch : public QObject
{
public:
	// Parented to the application, so it lives as long as it; later calls do nothing.
	static void install()
	{
		static FocusWatch *watch = nullptr;
		if (watch == nullptr) {
			watch = new FocusWatch(qApp);
			connect(qApp, &QApplication::focusChanged, watch, &FocusWatch::moved);
		}
	}

private:
	using QObject::QObject;

	void moved(QWidget *from, QWidget *to)
	{
		if (Form *form = formOf(to))
			form->focusMoved(from, to);
	}
};

// WA_DeleteOnClose deletes the form on an accepted close, and the destructor unloads it.
Form::Form(QWidget *parent) : QMainWindow(parent), client_(new QWidget(this))
{
	setAttribute(Qt::WA_DeleteOnClose);
	setCentralWidget(client_);
	FocusWatch::install();
}

Form::~Form()
{
	unload();
}

void Form::setCaption(const QString &caption)
{
	load();
	setWindowTitle(caption);
}

void Form::load()
{
	// loaded_ is set before Form_Load runs, so a Form_Load that calls setCaption does not run it
	// again.
	if (loaded_)
		return;
	loaded_ = true;
	loaded().push_back(this);
	Guarded(this, [this] { Form_Load(); });
}

void Form::unload()
{
	// loaded_ stays true, so a later load never repeats Form_Load.
	auto &forms = loaded();
	forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
	if (lastActive() == this)
		lastActive() = nullptr;
}

void Form::Show()
{
	load();
	show();
	raise();
	activateWindow();
	// The window system may withhold the activation asked for here.
	activateOnce();
}

// Modality cannot change while the window is visible, hence the hide first; the nested loop ends
// when the form hides or is destroyed.
void Form::showModal()
{
	load();
	if (isVisible())
		hide();
	setWindowModality(Qt::ApplicationModal);
	QEventLoop loop;
	connect(this, &Form::hidden, &loop, &QEventLoop::quit);
	connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
	const QPointer<Form> self(this);
	Show();
	loop.exec();
	// An accepted close during the loop deletes the form, so only a live form is reset.
	if (self)
		setWindowModality(Qt::NonModal);
}

void Form::setClientSize(int width_twips, int height_twips)
{
	// The menu height is added so that the twips give the client area; without a menu nothing is
	// added.
	const int menu = menuWidget() ? menuWidget()->sizeHint().height() : 0;
	resize(twipsToPixels(width_twips), twipsToPixels(height_twips) + menu);
}

bool Form::isActiveControl(const QWidget *control) const
{
	const QWidget *active = active_control_;
	// Also true for a container holding the focused widget.
	return control != nullptr && active != nullptr && (control == active || control->isAncestorOf(active));
}

void Form::setValidateHandler(QWidget *control, std::function<void()> handler)
{
	// Deleting the old hook keeps one per control, since of returns the first child found.
	delete ValidateHook::of(control);
	new ValidateHook(control, std::move(handler));
}

void Form::focusMoved(QWidget *from, QWidget *to)
{
	active_control_ = to;
	// The active control follows every move, but handlers run only when focus leaves a widget of
	// this form.
	if (from == nullptr || from == to || formOf(from) != this)
		return;
	// The nearest hook from the widget losing focus up to the form wins; a line edit inside a
	// hooked group box runs the group box's handler.
	for (QWidget *w = from; w != nullptr && w != this; w = w->parentWidget()) {
		if (const ValidateHook *hook = ValidateHook::of(w)) {
			const std::function<void()> run = hook->handler_; // the handler may replace the hook
			Guarded(this, run);
			return;
		}
	}
}

void Form::activate()
{
	load();
	// Never reset, so the activateOnce in Show only runs Form_Activate when no activation came
	// yet.
	activated_ = true;
	Guarded(this, [this] { Form_Activate(); });
}

void Form::activateOnce()
{
	if (!activated_)
		activate();
}

bool Form::event(QEvent *event)
{
	// Reactivating the same window without another form between does not repeat Form_Activate.
	if (event->type() == QEvent::WindowActivate && lastActive() != this) {
		lastActive() = this;
		activate();
	}
	return QMainWindow::event(event);
}

void Form::hideEvent(QHideEvent *event)
{
	QMainWindow::hideEvent(event);
	Q_EMIT hidden();
}

void Form::closeEvent(QCloseEvent *event)
{
	QMainWindow::closeEvent(event);
	if (event->isAccepted())
		unload();
}

void Form::keyPressEvent(QKeyEvent *event)
{
	auto clickable = [](QAbstractButton *b) { return b != nullptr && b->isVisible() && b->isEnabled(); };
	const int key = event->key();
	// A focused button that is visible and enabled takes Return before the default button; any
	// other key goes on to QMainWindow.
	if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
		auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
		QAbstractButton *target = clickable(focused) ? focused : default_button_.data();
		if (clickable(target)) {
			target->click();
			return;
		}
	} else if (key == Qt::Key_Escape && clickable(cancel_button_)) {
		cancel_button_->click();
		return;
	}
	QMainWindow::keyPressEvent(event);
}

std::vector<Form *> Form::loadedForms()
{
	return loaded();
}

Form *Form::activeForm()
{
	return lastActive();
}

void End()
{
	// Ends the application's event loop with code 0.
	QCoreApplication::exit(0);
}

} // namespace voltaryx::forms
