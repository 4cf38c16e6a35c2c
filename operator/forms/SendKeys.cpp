/*
 * Turns a key string into key strokes, then delivers each as a synchronous press and release to
 * one widget. "+", "^" and "%" add Shift, Ctrl and Alt to the next key only. "{x}" sends x
 * literally, and "{name}" sends a named key. An unmatched brace, an unknown name or a trailing
 * modifier rejects the whole string before any event is sent.
 */
#include "forms/SendKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <optional>
#include <vector>

namespace voltaryx::forms {
namespace {

struct Stroke {
	int key;
	QString text;
	Qt::KeyboardModifiers modifiers;
};

struct NamedKey {
	const char *name;
	int key;
};

constexpr NamedKey kNamedKeys[] = {
    {"home", Qt::Key_Home},
    {"end", Qt::Key_End},
    {"left", Qt::Key_Left},
    {"right", Qt::Key_Right},
    {"up", Qt::Key_Up},
    {"down", Qt::Key_Down},
    {"tab", Qt::Key_Tab},
    {"enter", Qt::Key_Return},
    {"esc", Qt::Key_Escape},
    {"delete", Qt::Key_Delete},
    {"backspace", Qt::Key_Backspace},
};

Stroke characterStroke(QChar c, Qt::KeyboardModifiers modifiers)
{
	// Letters map to their upper-case code, which matches Qt's Key_A to Key_Z, so "a" becomes
	// Key_A with text "a".
	const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
	// A Ctrl stroke carries no text, so a text field treats it as a shortcut and does not insert
	// the character.
	return {key, modifiers & Qt::ControlModifier ? QString() : QString(c), modifiers};
}

std::optional<std::vector<Stroke>> parseKeys(const QString &keys)
{
	std::vector<Stroke> strokes;
	// The modifiers typed since the last key; they are cleared after each stroke.
	Qt::KeyboardModifiers held;
	for (qsizetype i = 0; i < keys.size(); ++i) {
		const QChar c = keys[i];
		if (c == u'+' || c == u'^' || c == u'%') {
			held |= c == u'+' ? Qt::ShiftModifier : c == u'^' ? Qt::ControlModifier : Qt::AltModifier;
			continue;
		}
		if (c == u'}')
			return std::nullopt;
		if (c != u'{') {
			strokes.push_back(characterStroke(c, held));
			held = {};
			continue;
		}
		// A brace name ends at the first "}" after at least one character,
		// so that "{}}" names the closing brace.
		const qsizetype close = keys.indexOf(u'}', i + 2);
		// An opening brace with no closing brace at least two characters on fails the whole
		// string.
		if (close < 0)
			return std::nullopt;
		const QString name = keys.mid(i + 1, close - i - 1);
		i = close;
		// A one-character name sends that character, so "{+}" types a plus rather than holding
		// Shift.
		if (name.size() == 1) {
			strokes.push_back(characterStroke(name[0], held));
		} else {
			const QString lower = name.toLower();
			const NamedKey *found = nullptr;
			// Names match case-insensitively, so "{ENTER}" and "{Enter}" both give Key_Return.
			for (const NamedKey &named : kNamedKeys) {
				if (lower == QLatin1String(named.name))
					found = &named;
			}
			if (found == nullptr)
				return std::nullopt;
			// Return and Tab carry their characters, like real key presses; the other named keys
			// carry none.
			const QString text = found->key == Qt::Key_Return ? QStringLiteral("\r")
			                     : found->key == Qt::Key_Tab  ? QStringLiteral("\t")
			                                                  : QString();
			strokes.push_back({found->key, text, held});
		}
		held = {};
	}
	if (held != Qt::KeyboardModifiers())
		return std::nullopt; // a modifier with no key to hold it for
	return strokes;
}

} // namespace

bool SendKeys(QWidget *target, const QString &keys)
{
	if (target == nullptr)
		return false;
	const std::optional<std::vector<Stroke>> strokes = parseKeys(keys);
	if (!strokes)
		return false;
	// A key can close and delete the target, for example Esc on a form's cancel button; the guard
	// stops the loop without touching a deleted widget.
	const QPointer<QWidget> guard(target);
	for (const Stroke &stroke : *strokes) {
		if (guard.isNull())
			break; // a key closed the target
		QKeyEvent press(QEvent::KeyPress, stroke.key, stroke.modifiers, stroke.text);
		QCoreApplication::sendEvent(target, &press);
		QKeyEvent release(QEvent::KeyRelease, stroke.key, stroke.modifiers, stroke.text);
		// The press may have deleted the target, so the release is sent only if it still exists.
		if (!guard.isNull())
			QCoreApplication::sendEvent(target, &release);
	}
	// Returns true once parsing succeeded, even if the loop stopped early because the target
	// closed.
	return true;
}

} // namespace voltaryx::forms
