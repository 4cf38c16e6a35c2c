#ifndef VOLTARYX_FORMS_SENDKEYS_H
#define VOLTARYX_FORMS_SENDKEYS_H

#include <QString>
#include <QWidget>

namespace voltaryx::forms {

/*
 * Types a keystroke text into a widget, as if the operator had pressed the
 * keys. The text is a sequence of keys, each optionally preceded by
 * modifier marks held for that key only: "+" Shift, "^" Control, "%" Alt.
 * A key is a character or a name in braces: {Home}, {End}, {Left},
 * {Right}, {Up}, {Down}, {Tab}, {Enter}, {Esc}, {Delete}, {Backspace}
 * (names are case-insensitive); {+}, {^}, {%}, {{} and {}} type those
 * characters. "{Home}+{End}" selects a line edit's whole text.
 *
 * The keys are delivered at once, before the call returns. Returns false,
 * and delivers nothing, for a text that does not follow these rules or a
 * null target.
 */
bool SendKeys(QWidget *target, const QString &keys);

} // namespace voltaryx::forms

#endif
