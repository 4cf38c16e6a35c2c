#ifndef VOLTARYX_TESTS_WITHHELDACTIVATION_H
#define VOLTARYX_TESTS_WITHHELDACTIVATION_H

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace panel_fixture {

// While it lives, no window of the program receives WindowActivate: the
// window system keeps activation from them, as a window manager that
// prevents focus stealing may. The platform still makes the window active.
class WithheldActivation : public QObject
{
public:
	WithheldActivation() { qApp->installEventFilter(this); }
	~WithheldActivation() override { qApp->removeEventFilter(this); }
	WithheldActivation(const WithheldActivation &) = delete;
	WithheldActivation &operator=(const WithheldActivation &) = delete;

protected:
	bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::WindowActivate; }
};

} // namespace panel_fixture

#endif
