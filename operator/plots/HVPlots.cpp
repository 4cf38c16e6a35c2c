/*
 * Keeps plot records in a vector of entries, each a shared record with an optional key. Item and
 * Remove resolve a position or a key to a vector index through indexOf, which throws before
 * anything is touched.
 */
#include "plots/HVPlots.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace voltaryx::plots {

std::shared_ptr<HVPlot> HVPlots::Add(const QString &ParName, std::int16_t Channel, std::int16_t Board,
                                     const QString &ParUnit, std::int32_t Color, const QString &sKey)
{
	// Only a non-empty key is checked for duplicates, so any number of entries may be added
	// without a key.
	if (!sKey.isEmpty()) {
		const bool held = std::any_of(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.key == sKey; });
		if (held)
			throw std::invalid_argument("key already in the plot list: " + sKey.toStdString());
	}
	// The record is built and filled before the push_back, so a duplicate key throws with the list
	// unchanged.
	auto plot = std::make_shared<HVPlot>();
	plot->setParName(ParName);
	plot->setParUnit(ParUnit);
	plot->setChannel(Channel);
	plot->setBoard(Board);
	plot->setColor(Color);
	entries_.push_back({plot, sKey});
	return plot;
}

std::size_t HVPlots::indexOf(std::int32_t position) const
{
	// Positions are 1-based: with Count() 3, positions 1 to 3 map to indices 0 to 2, while 0 or 4
	// throws.
	if (position < 1 || position > Count())
		throw std::out_of_range("no plot at position " + std::to_string(position));
	return static_cast<std::size_t>(position - 1);
}

std::size_t HVPlots::indexOf(const QString &key) const
{
	// An empty key matches no entry, even one added without a key, so it always throws here.
	const auto found =
	    key.isEmpty() ? entries_.end()
	                  : std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.key == key; });
	if (found == entries_.end())
		throw std::out_of_range("no plot under the key \"" + key.toStdString() + "\"");
	return static_cast<std::size_t>(found - entries_.begin());
}

std::shared_ptr<HVPlot> HVPlots::Item(std::int32_t position) const
{
	return entries_[indexOf(position)].plot;
}

std::shared_ptr<HVPlot> HVPlots::Item(const QString &key) const
{
	return entries_[indexOf(key)].plot;
}

void HVPlots::Remove(std::int32_t position)
{
	entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(indexOf(position)));
}

void HVPlots::Remove(const QString &key)
{
	entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(indexOf(key)));
}

} // namespace voltaryx::plots
