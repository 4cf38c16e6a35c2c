#ifndef VOLTARYX_MAIN_WINDOWCLASSES_H
#define VOLTARYX_MAIN_WINDOWCLASSES_H

#include "forms/Form.h"
#include "forms/PowerSupply.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

namespace voltaryx::main {

/*
 * The window classes that the main window creates: which board panel class
 * serves each supported model code, and a factory per class name that
 * makes a new window talking to the control it is given. The program's
 * start-up fills one (programWindowClasses); a test builds its own.
 */
class WindowClasses
{
public:
	/* Makes a new window of one class; the window keeps the control reference. */
	using Factory = std::function<forms::Form *(forms::PowerSupply &)>;

	/* The board panel class that serves a model code ("R4813" -> "frmR4810"). */
	void addModel(const QString &model_code, const QString &class_name);
	void addClass(const QString &class_name, Factory factory);

	/* Whether the code is a supported model code: its slot button is enabled. */
	bool supportsModel(const QString &model_code) const { return models_.count(model_code) != 0; }
	/* The panel class of a model code, or "" for a code outside the table. */
	QString panelClassOf(const QString &model_code) const;
	/* Whether a factory is registered for the class. */
	bool hasClass(const QString &class_name) const { return factories_.count(class_name) != 0; }

	/* A new window of the class, or nullptr when the class has no factory. */
	forms::Form *create(const QString &class_name, forms::PowerSupply &control) const;

	QStringList modelCodes() const;
	/* The classes that have a factory. */
	QStringList classNames() const;

private:
	std::map<QString, QString> models_;
	std::map<QString, Factory> factories_;
};

} // namespace voltaryx::main

#endif
