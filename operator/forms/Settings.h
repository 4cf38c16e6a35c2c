#ifndef VOLTARYX_FORMS_SETTINGS_H
#define VOLTARYX_FORMS_SETTINGS_H

#include <QString>

namespace voltaryx::forms {

/*
 * The per-user settings store: texts by application, section and key.
 * Application `app` keeps its settings in the file app.ini of the user's
 * configuration folder ($XDG_CONFIG_HOME, or ~/.config), one ini group per
 * section.
 */

/* The stored text, or `fallback` when the key is absent. */
QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &fallback = QString());

/* Stores a text; false when the store could not be written. */
bool SaveSetting(const QString &app, const QString &section, const QString &key, const QString &value);

} // namespace voltaryx::forms

#endif
