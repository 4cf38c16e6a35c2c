#ifndef VOLTARYX_FORMS_SETTINGS_H
#define VOLTARYX_FORMS_SETTINGS_H

#include <QString>

#include <chrono>

namespace voltaryx::forms {

/*
 * The per-user settings store: texts by application, section and key.
 * Application `app` keeps its settings in the file app.ini of the user's
 * configuration folder ($XDG_CONFIG_HOME, or ~/.config), one ini group per
 * section. A writer holds the lock file app.ini.lock beside it while it
 * writes.
 */

/* The longest SaveSetting waits for another writer's lock. */
constexpr std::chrono::milliseconds kSettingsLockWait{1000};

/* The stored text, or `fallback` when the key is absent. */
QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &fallback = QString());

/*
 * Stores a text; false when the store could not be written, and then, when
 * `failure` is given, what failed in words that name the file ("the settings
 * file /home/op/.config/Tolm.ini cannot be written: Permission denied").
 * A lock that cannot be taken within kSettingsLockWait (held all along, or
 * something that is no lock file in its place) fails the save.
 */
bool SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value,
                 QString *failure = nullptr);

} // namespace voltaryx::forms

#endif
