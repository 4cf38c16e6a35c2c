#ifndef VOLTARYX_PLOTS_HVPLOTS_H
#define VOLTARYX_PLOTS_HVPLOTS_H

#include "plots/HVPlot.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace voltaryx::plots {

/*
 * The ordered plot list of a parameter graph window. Positions count from
 * 1 in the order of adding, less the records removed; an entry may carry a
 * unique, non-empty text key. Records are shared: one stays alive while it
 * is in the list or a caller still holds it.
 *
 * A position outside 1 to Count() or a key the list does not hold makes
 * Item() and Remove() throw std::out_of_range; a key already held makes
 * Add() throw std::invalid_argument. The list is unchanged after a throw.
 */
class HVPlots
{
	struct Entry {
		std::shared_ptr<HVPlot> plot;
		QString key;
	};

public:
	/* Iterates the records in position order (for a range-for loop). */
	class const_iterator
	{
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = std::shared_ptr<HVPlot>;
		using difference_type = std::ptrdiff_t;
		using pointer = const value_type *;
		using reference = const value_type &;

		const_iterator() = default;
		reference operator*() const { return it_->plot; }
		pointer operator->() const { return &it_->plot; }
		const_iterator &operator++()
		{
			++it_;
			return *this;
		}
		const_iterator operator++(int)
		{
			const_iterator before = *this;
			++it_;
			return before;
		}
		bool operator==(const const_iterator &other) const = default;

	private:
		friend class HVPlots;
		explicit const_iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
		std::vector<Entry>::const_iterator it_;
	};

	/* Appends a new record with these values, under sKey when it is not empty. */
	std::shared_ptr<HVPlot> Add(const QString &ParName, std::int16_t Channel, std::int16_t Board,
	                            const QString &ParUnit, std::int32_t Color, const QString &sKey = QString());

	/* The record at a position, from 1. */
	std::shared_ptr<HVPlot> Item(std::int32_t position) const;
	/* The record under a key. */
	std::shared_ptr<HVPlot> Item(const QString &key) const;

	std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }

	/* Removes a record; those behind it move up one position. */
	void Remove(std::int32_t position);
	void Remove(const QString &key);

	const_iterator begin() const { return const_iterator(entries_.begin()); }
	const_iterator end() const { return const_iterator(entries_.end()); }

private:
	std::size_t indexOf(std::int32_t position) const;
	std::size_t indexOf(const QString &key) const;

	std::vector<Entry> entries_;
};

} // namespace voltaryx::plots

#endif
