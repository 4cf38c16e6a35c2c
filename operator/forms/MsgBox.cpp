/*
 * Shows a modal OK box, or hands the message to a test hook instead. The hook is one
 * function-local static that MsgBox reads and setMessageHook swaps. MsgBox checks it first, so
 * while a hook is set no box appears.
 */
#include "forms/MsgBox.h"

#include <QMessageBox>

namespace voltaryx::forms {
namespace {

MessageHook &hook()
{
	static MessageHook installed;
	return installed;
}

QMessageBox::Icon boxIcon(MsgIcon icon)
{
	switch (icon) {
	case MsgIcon::Critical: return QMessageBox::Critical;
	case MsgIcon::Question: return QMessageBox::Question;
	case MsgIcon::Exclamation: return QMessageBox::Warning;
	case MsgIcon::Information: return QMessageBox::Information;
	case MsgIcon::None: break;
	}
	// MsgIcon::None, and any value outside the enum, gets a box with no icon.
	return QMessageBox::NoIcon;
}

} // namespace

void MsgBox(QWidget *owner, const QString &prompt, const QString &title, MsgIcon icon)
{
	if (hook()) {
		hook()({owner, prompt, title, icon});
		return;
	}
	QMessageBox box(boxIcon(icon), title, prompt, QMessageBox::Ok, owner);
	// Application-modal, so no window of the program takes input until the box is acknowledged,
	// whatever the owner.
	box.setWindowModality(Qt::ApplicationModal);
	box.exec();
}

MessageHook setMessageHook(MessageHook next)
{
	MessageHook previous = std::move(hook());
	hook() = std::move(next);
	return previous;
}

} // namespace voltaryx::forms
