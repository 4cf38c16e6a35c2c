#ifndef VOLTARYX_FORMS_FORM_H
#define VOLTARYX_FORMS_FORM_H

#include "forms/Failure.h"
#include "forms/MsgBox.h"

#include <automation/client.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace voltaryx::forms {

/*
 * The base of every window of the program.
 *
 * Life: a window is created, then loaded: Form_Load() runs once, the first
 * time it is shown, captioned (setCaption) or load() is called, and the
 * window joins the list of loaded windows. Closing it unloads it: it leaves
 * the list at once and is deleted (Qt::WA_DeleteOnClose is set, so create
 * windows with new). Hiding it keeps it loaded.
 *
 * Activation: Form_Activate() runs each time the window becomes the
 * program's active window, coming from another window of the program or
 * from none; coming back from a message box or another program does not
 * count. Show() asks for activation, but a window manager may withhold it
 * or deliver it later, so the first Show() runs Form_Activate() itself when
 * no activation has come yet; an activation that comes after it runs
 * Form_Activate() again, which therefore only reads what the window shows.
 * A handler that needs what activation reads and may come before any show
 * (a timer started at load) calls activateOnce() first.
 *
 * Controls go into client(), the area below the menu bar, at positions in
 * twips (forms/Twips.h).
 */
class Form : public QMainWindow
{
	Q_OBJECT

public:
	explicit Form(QWidget *parent = nullptr);
	~Form() override;

	/* A free text that identifies the window among the loaded ones. */
	QString tag() const { return tag_; }
	void setTag(const QString &tag) { tag_ = tag; }

	/* Sets the window title; loads the window first. */
	void setCaption(const QString &caption);

	bool isLoaded() const { return loaded_; }
	/* Runs Form_Load() if it has not run yet. */
	void load();

	/* Loads, shows modeless and brings the window to the front, active. */
	void Show();
	/* Loads and shows the window application-modal; returns once it is hidden or closed. */
	void showModal();

	/* The area below the menu bar that holds the controls. */
	QWidget *client() const { return client_; }
	/* Sizes the window so that its client area is this large (twips). */
	void setClientSize(int width_twips, int height_twips);

	/*
	 * The window's active control: the control that has the focus, or had
	 * it last while another window is active; nullptr before any had it.
	 */
	QWidget *activeControl() const { return active_control_; }
	/* Whether `control` is the active control or contains it. */
	bool isActiveControl(const QWidget *control) const;

	/*
	 * Calls `handler` whenever the focus moves from `control` (or a widget
	 * inside it) to another control of this window. The focus has moved
	 * when it runs; there is no way to keep it.
	 */
	void setValidateHandler(QWidget *control, std::function<void()> handler);

	/* The buttons that Enter and Esc click (Enter on a focused button clicks that one). */
	void setDefaultButton(QAbstractButton *button) { default_button_ = button; }
	void setCancelButton(QAbstractButton *button) { cancel_button_ = button; }

	/* The loaded windows, in the order they were loaded. */
	static std::vector<Form *> loadedForms();
	/* The program's active window, or nullptr. */
	static Form *activeForm();

Q_SIGNALS:
	void hidden();

protected:
	virtual void Form_Load() {}
	virtual void Form_Activate() {}

	/*
	 * Runs Form_Activate() (loading the window first) unless it has run
	 * already: for a handler that needs what activation reads and may come
	 * before the window was ever shown, such as a timer started at load.
	 */
	void activateOnce();

	bool event(QEvent *event) override;
	void hideEvent(QHideEvent *event) override;
	void closeEvent(QCloseEvent *event) override;
	void keyPressEvent(QKeyEvent *event) override;

private:
	friend class FocusWatch;
	void focusMoved(QWidget *from, QWidget *to);
	void unload();
	void activate();

	QWidget *client_;
	QString tag_;
	bool loaded_ = false;
	bool activated_ = false; // Form_Activate() has run
	QPointer<QWidget> active_control_;
	QPointer<QAbstractButton> default_button_;
	QPointer<QAbstractButton> cancel_button_;
};

/*
 * Runs an event handler and turns a failure that escapes it into a
 * message box (critical icon, the program's name as the title), so that
 * no exception unwinds through Qt's event loop. A failed call of the
 * control is told in words (its technical text goes to standard error);
 * any other failure shows its own text. Returns whether the handler
 * completed.
 */
template <typename Handler>
bool Guarded(QWidget *owner, Handler &&handler)
{
	try {
		handler();
		return true;
	} catch (const automation::Error &failure) {
		ReportFailure(owner, QStringLiteral("A request to the crate failed, so the last action was not completed."),
		              QStringLiteral("Try it again; if it fails again, check the crate and its network link."), failure,
		              QStringLiteral("Voltaryx"), MsgIcon::Critical);
	} catch (const std::exception &failure) {
		MsgBox(owner, QString::fromLocal8Bit(failure.what()), QStringLiteral("Voltaryx"), MsgIcon::Critical);
	}
	return false;
}

/* Ends the program at once: the event loop stops and no window is told. */
void End();

} // namespace voltaryx::forms

#endif
