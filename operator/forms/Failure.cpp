/*
 * Logs a failure as one standard-error line tagged with the owner window's title. ReportFailure
 * logs first, then shows the operator only `what` and `next` in a message box.
 */
#include "forms/Failure.h"

#include <cstdio>

namespace voltaryx::forms {

void LogFailure(QWidget *owner, const QString &what, const char *detail)
{
	const QString window = owner ? owner->window()->windowTitle() : QString();
	// An empty or missing title drops its ": " too, giving "Voltaryx: Login failed. (detail)".
	std::fprintf(stderr, "Voltaryx: %s%s%s (%s)\n", qUtf8Printable(window), window.isEmpty() ? "" : ": ",
	             qUtf8Printable(what), detail);
	std::fflush(stderr);
}

void LogFailure(QWidget *owner, const QString &what, const std::exception &failure)
{
	LogFailure(owner, what, failure.what());
}

void ReportFailure(QWidget *owner, const QString &what, const QString &next, const std::exception &failure,
                   const QString &title, MsgIcon icon)
{
	LogFailure(owner, what, failure);
	MsgBox(owner, next.isEmpty() ? what : what + QStringLiteral("\n\n") + next, title, icon);
}

} // namespace voltaryx::forms
