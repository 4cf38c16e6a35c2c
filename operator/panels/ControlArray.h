#ifndef VOLTARYX_PANELS_CONTROLARRAY_H
#define VOLTARYX_PANELS_CONTROLARRAY_H

#include <cstddef>
#include <vector>

namespace voltaryx::panels {

/*
 * The elements of a control array, indexed from 0 as the design indexes
 * them. The window owns the controls; the array only points at them.
 */
template <typename Control>
class ControlArray
{
public:
	ControlArray() = default;
	explicit ControlArray(std::vector<Control *> elements) : elements_(std::move(elements)) {}

	/* Element i; throws std::out_of_range for an element the array does not have. */
	Control *operator[](std::size_t i) const { return elements_.at(i); }
	std::size_t size() const { return elements_.size(); }
	auto begin() const { return elements_.begin(); }
	auto end() const { return elements_.end(); }

private:
	std::vector<Control *> elements_;
};

} // namespace voltaryx::panels

#endif
