// The Qt message handler of the window benchmarks: the offscreen platform
// says at every Show() that it cannot raise a window, which would land
// between the benchmark tables; every other message goes to stderr.
#ifndef VOLTARYX_BENCH_QUIET_RAISE_H
#define VOLTARYX_BENCH_QUIET_RAISE_H

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace bench {

inline void DropRaiseWarning(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
	if (text == QLatin1String("This plugin does not support raise()"))
		return;
	std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace bench

#endif // VOLTARYX_BENCH_QUIET_RAISE_H
