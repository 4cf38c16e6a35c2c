/*
 * Keeps two name-keyed std::map tables, model code to panel class name and class name to factory;
 * looking up an absent key gives an empty string or nullptr rather than throwing.
 */
#include "main/WindowClasses.h"

namespace voltaryx::main {

void WindowClasses::addModel(const QString &model_code, const QString &class_name)
{
	// A repeated code replaces its earlier class.
	models_[model_code] = class_name;
}

void WindowClasses::addClass(const QString &class_name, Factory factory)
{
	factories_[class_name] = std::move(factory);
}

QString WindowClasses::panelClassOf(const QString &model_code) const
{
	const auto found = models_.find(model_code);
	return found == models_.end() ? QString() : found->second;
}

forms::Form *WindowClasses::create(const QString &class_name, forms::PowerSupply &control) const
{
	const auto found = factories_.find(class_name);
	return found == factories_.end() ? nullptr : found->second(control);
}

QStringList WindowClasses::modelCodes() const
{
	QStringList codes;
	// std::map keeps its keys sorted, so codes come back in QString order (R4620 before R4620E),
	// not in the order they were added.
	for (const auto &[code, window_class] : models_)
		codes.push_back(code);
	return codes;
}

QStringList WindowClasses::classNames() const
{
	QStringList names;
	for (const auto &[name, factory] : factories_)
		names.push_back(name);
	return names;
}

} // namespace voltaryx::main
