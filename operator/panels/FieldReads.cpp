/*
 * Maps board channels to the elements of one control array across the table runs sharing that
 * control; each query walks the runs in the order they were added, and the first run covering the
 * channel or element decides.
 */
#include "panels/FieldReads.h"

#include <algorithm>

namespace voltaryx::panels {
namespace {

QString text(const char *utf8)
{
	return utf8 ? QString::fromUtf8(utf8) : QString();
}

bool covers(const ElementArray &array, const ColumnSpec &run, int channel)
{
	return channel >= run.firstChannel && channel <= array.lastChannel(run);
}

} // namespace

// Name, parameter, unit and field come from the first run only; runs are held as pointers into the
// table, which must outlive the array.
ElementArray::ElementArray(const ColumnSpec &first, int rows)
    : control_(text(first.control)), parameter_(text(first.parameter)), unit_(text(first.unit)), field_(first.field),
      rows_(rows), runs_{&first}
{}

void ElementArray::addRun(const ColumnSpec &run)
{
	runs_.push_back(&run);
}

int ElementArray::lastChannel(const ColumnSpec &run) const
{
	return run.lastChannel == kLastRow ? rows_ - 1 : run.lastChannel;
}

std::optional<int> ElementArray::elementOf(int channel) const
{
	for (const ColumnSpec *run : runs_) {
		if (covers(*this, *run, channel))
			return channel - run->elementOffset;
	}
	return std::nullopt;
}

const ColumnSpec *ElementArray::runOf(int element) const
{
	for (const ColumnSpec *run : runs_) {
		if (covers(*this, *run, element + run->elementOffset))
			return run;
	}
	return nullptr;
}

int ElementArray::channelOf(int element) const
{
	const ColumnSpec *run = runOf(element);
	return run ? element + run->elementOffset : -1;
}

int ElementArray::count() const
{
	int count = 0;
	// A run of channels 3 to 20 with offset 1 ends at element 19, so count() is 20 for it.
	for (const ColumnSpec *run : runs_)
		count = std::max(count, lastChannel(*run) - run->elementOffset + 1);
	return count;
}

} // namespace voltaryx::panels
