#ifndef VOLTARYX_TESTS_OPERATOR_CAPTUREDSTDERR_H
#define VOLTARYX_TESTS_OPERATOR_CAPTUREDSTDERR_H

#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <unistd.h>

#include <cstdio>

/*
 * What the test process writes to its standard error while one of these
 * lives goes to a temporary file instead; text() reads it back.
 */
class CapturedStderr
{
public:
	CapturedStderr()
	{
		if (!file_.open())
			return;
		std::fflush(stderr);
		saved_ = dup(STDERR_FILENO);
		if (saved_ >= 0)
			dup2(file_.handle(), STDERR_FILENO);
	}
	~CapturedStderr()
	{
		if (saved_ < 0)
			return;
		std::fflush(stderr);
		dup2(saved_, STDERR_FILENO);
		close(saved_);
	}
	CapturedStderr(const CapturedStderr &) = delete;
	CapturedStderr &operator=(const CapturedStderr &) = delete;

	bool capturing() const { return saved_ >= 0; }

	QString text() const
	{
		std::fflush(stderr);
		QFile written(file_.fileName());
		return written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString();
	}

private:
	QTemporaryFile file_;
	int saved_ = -1;
};

#endif
