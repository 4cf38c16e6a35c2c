#ifndef VOLTARYX_FORMS_MSGBOX_H
#define VOLTARYX_FORMS_MSGBOX_H

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace voltaryx::forms {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };

struct Message {
	QPointer<QWidget> owner;
	QString prompt;
	QString title;
	MsgIcon icon;
};

/*
 * Shows a modal message box with an OK button and waits until the
 * operator acknowledges it. The owner (may be null) is the window the box
 * stands over.
 */
void MsgBox(QWidget *owner, const QString &prompt, const QString &title, MsgIcon icon = MsgIcon::None);

/*
 * Replaces the box by a call of `hook`, which receives the message and
 * counts as the operator's OK; an empty function restores the box.
 * Returns the hook that was set before. For tests, which cannot click.
 */
using MessageHook = std::function<void(const Message &)>;
MessageHook setMessageHook(MessageHook hook);

} // namespace voltaryx::forms

#endif
