#ifndef BRIDGE_SRC_SYSTEM_TABLE_H
#define BRIDGE_SRC_SYSTEM_TABLE_H

#include "tolmbridge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolm {

// One registered system: the name as the caller gave it, byte for byte, and the
// mf4410lib session handle that its login returned.
struct SystemEntry {
	std::array<char, TOLMHV_SYSTEM_NAME_SIZE> name{};
	int32_t handle = -1;
};

// The registered systems in the order of registration, except that a removal moves the
// last entry into the freed place. Names are unique; handles are unique because the
// protocol client never hands one out twice.
class SystemTable
{
public:
	// True when `name` is a text of at most 79 characters, so that it fits an entry.
	static bool fits(const char *name) noexcept;

	// Position of the entry whose name equals `name` exactly (case and blanks count);
	// none for an unregistered or null name.
	std::optional<std::size_t> find(const char *name) const noexcept;

	// Handle of the registered system `name`, or none.
	std::optional<int32_t> find_handle(const char *name) const noexcept;

	// Appends an entry for a name that fits and is not registered. False, with the table
	// unchanged, when memory for the entry cannot be had.
	bool add(const char *name, int32_t handle) noexcept;

	// Removes the entry at `index` (< size()); the last entry takes its place.
	void remove(std::size_t index) noexcept;

	std::span<const SystemEntry> entries() const noexcept { return entries_; }

private:
	std::vector<SystemEntry> entries_;
};

// The one table of the process, behind the exported functions; empty when the library is
// loaded and never logged out at unload.
SystemTable &system_table() noexcept;

} // namespace tolm

#endif // BRIDGE_SRC_SYSTEM_TABLE_H
