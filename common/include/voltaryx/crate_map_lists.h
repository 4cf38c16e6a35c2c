// The six lists of a crate map on their way up: the protocol library builds
// five of them (models, descriptions, serial numbers, firmware minor and major
// bytes, one entry per slot), the wrapper takes those over, adds the channel
// counts and hands all six on, and the control converts and releases them.
#ifndef VOLTARYX_COMMON_CRATE_MAP_LISTS_H
#define VOLTARYX_COMMON_CRATE_MAP_LISTS_H

#include <cstdint>
#include <utility>

#include <voltaryx/malloc_list.h>

namespace voltaryx {

// A caller's places for the lists of a crate map.  A null place takes no
// list: the protocol library's call has none for the channel counts.
struct CrateMapPlaces {
	std::uint16_t **channel_counts = nullptr;
	char **models = nullptr;
	char **descriptions = nullptr;
	std::uint16_t **serial_numbers = nullptr;
	std::uint8_t **firmware_minors = nullptr;
	std::uint8_t **firmware_majors = nullptr;

	// Every place holds none.
	void clear() const noexcept;
};

// Owns the lists of one crate map; whatever is still owned when it goes is
// released.
struct CrateMapLists {
	MallocList<std::uint16_t> channel_counts;
	MallocList<char> models;
	MallocList<char> descriptions;
	MallocList<std::uint16_t> serial_numbers;
	MallocList<std::uint8_t> firmware_minors;
	MallocList<std::uint8_t> firmware_majors;

	// Takes over the list in each place and leaves the place none; a list
	// owned before for that place is released.
	void take_from(const CrateMapPlaces &places) noexcept
	{
		with_places(places, [](auto &list, auto **place) {
			if (place)
				list.reset(std::exchange(*place, nullptr));
		});
	}

	// Puts each list into its place: the caller's from now on.  A list whose
	// place is null stays owned here.
	void hand_to(const CrateMapPlaces &places) noexcept
	{
		with_places(places, [](auto &list, auto **place) {
			if (place)
				*place = list.release();
		});
	}

	// Calls `each(list, place)` for the six lists and their places.
	template <class Each>
	void with_places(const CrateMapPlaces &places, Each &&each) noexcept
	{
		each(channel_counts, places.channel_counts);
		each(models, places.models);
		each(descriptions, places.descriptions);
		each(serial_numbers, places.serial_numbers);
		each(firmware_minors, places.firmware_minors);
		each(firmware_majors, places.firmware_majors);
	}
};

inline void CrateMapPlaces::clear() const noexcept
{
	// What stands in a place before the call is not the caller's list: it is
	// dropped, not released.
	CrateMapLists().with_places(*this, [](auto &, auto **place) {
		if (place)
			*place = nullptr;
	});
}

} // namespace voltaryx

#endif // VOLTARYX_COMMON_CRATE_MAP_LISTS_H
