/*
 * Finds a loaded window by its tag and shows it, or else creates, tags and shows a new one.
 */
#include "plots/TaggedWindow.h"

namespace voltaryx::plots {

forms::Form *ShowTaggedWindow(const QString &tag, const std::function<forms::Form *()> &create)
{
	for (forms::Form *window : forms::Form::loadedForms()) {
		// The first loaded window with a matching tag wins.
		if (window->tag() == tag) {
			window->Show();
			return window;
		}
	}
	forms::Form *window = create();
	if (window == nullptr)
		return nullptr;
	window->setTag(tag);
	window->Show();
	return window;
}

} // namespace voltaryx::plots
