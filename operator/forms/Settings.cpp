#include "forms/Settings.h"

#include <QSettings>

namespace voltaryx::forms {
namespace {

QString entry(const QString &section, const QString &key)
{
	return section + u'/' + key;
}

} // namespace

QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &fallback)
{
	const QSettings store(QSettings::IniFormat, QSettings::UserScope, app);
	return store.value(entry(section, key), fallback).toString();
}

bool SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value)
{
	QSettings store(QSettings::IniFormat, QSettings::UserScope, app);
	store.setValue(entry(section, key), value);
	store.sync();
	return store.status() == QSettings::NoError;
}

} // namespace voltaryx::forms
