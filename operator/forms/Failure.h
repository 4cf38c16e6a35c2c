#ifndef VOLTARYX_FORMS_FAILURE_H
#define VOLTARYX_FORMS_FAILURE_H

#include "forms/MsgBox.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace voltaryx::forms {

/*
 * Tells the operator, in words, that something failed: one message box
 * "<what>\n\n<next>", where `what` says what the program was doing
 * ("Writing V0Set of channel 3 failed.") and `next` what the operator can
 * do about it. The technical detail (failure.what(): for a call of the
 * control, the call with its arguments and the status, see ControlFailure)
 * is of no use to an operator and goes, once, to the program's standard
 * error with the owner's window title.
 */
void ReportFailure(QWidget *owner, const QString &what, const QString &next, const std::exception &failure,
                   const QString &title, MsgIcon icon);

/*
 * Writes the technical detail of a failure to standard error, once, with
 * the owner's window title and what was being done: for the messages
 * whose text is fixed ("Login failed.", "Board removed.").
 */
void LogFailure(QWidget *owner, const QString &what, const std::exception &failure);

/* The same for a failure told in words, `detail`, rather than thrown. */
void LogFailure(QWidget *owner, const QString &what, const char *detail);

} // namespace voltaryx::forms

#endif
