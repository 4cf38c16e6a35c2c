#include "forms/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryFile>

namespace voltaryx::forms {
namespace {

QString entry(const QString &section, const QString &key)
{
	return section + u'/' + key;
}

bool failed(QString *failure, const QString &what)
{
	if (failure)
		*failure = what;
	return false;
}

// Why the settings file cannot be written, as QSettings would find it; an
// empty text when it can.
QString unwritable(const QString &path)
{
	if (QFileInfo::exists(path)) {
		QFile file(path);
		if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
			return QString();
		return QStringLiteral("the settings file %1 cannot be written: %2").arg(path, file.errorString());
	}
	QTemporaryFile file(path);
	if (file.open())
		return QString();
	return QStringLiteral("the settings file %1 cannot be created: %2").arg(path, file.errorString());
}

} // namespace

QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &fallback)
{
	const QSettings store(QSettings::IniFormat, QSettings::UserScope, app);
	return store.value(entry(section, key), fallback).toString();
}

bool SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value, QString *failure)
{
	QSettings store(QSettings::IniFormat, QSettings::UserScope, app);
	const QString path = store.fileName();
	// QSettings waits for its lock without end, and never takes what it
	// cannot remove (a folder in its place) for a stale lock: the lock is
	// taken here first, for a bounded time, and let go for QSettings.
	QDir().mkpath(QFileInfo(path).absolutePath());
	{
		const QString name = path + QStringLiteral(".lock");
		QLockFile lock(name);
		if (!lock.tryLock(kSettingsLockWait)) {
			return failed(failure, lock.error() == QLockFile::LockFailedError
			                           ? QStringLiteral("the lock %1 of the settings was not free within %2 ms")
			                                 .arg(name)
			                                 .arg(kSettingsLockWait.count())
			                           : QStringLiteral("the lock %1 of the settings cannot be created").arg(name));
		}
	}
	// A value set is kept by QSettings, for this process, until a sync
	// writes it: it is set only when the file can be written.
	if (const QString why = unwritable(path); !why.isEmpty())
		return failed(failure, why);
	store.setValue(entry(section, key), value);
	store.sync();
	switch (store.status()) {
	case QSettings::NoError: return true;
	case QSettings::AccessError: break;
	case QSettings::FormatError:
		return failed(failure, QStringLiteral("the settings file %1 is not in the ini format").arg(path));
	}
	return failed(failure, QStringLiteral("the settings file %1 cannot be written").arg(path));
}

} // namespace voltaryx::forms
