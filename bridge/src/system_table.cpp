/*
 * Holds the process's registered systems as name cells with session handles: find compares names
 * exactly in a linear scan, find_handle builds on its position, and remove moves the last entry
 * into the hole, so a position found before a removal may name another system.
 */
#include "system_table.h"

#include <cstring>
#include <new>

namespace tolm {

bool SystemTable::fits(const char *name) noexcept
{
	return name != nullptr && ::strnlen(name, TOLMHV_SYSTEM_NAME_SIZE) < TOLMHV_SYSTEM_NAME_SIZE;
}

std::optional<std::size_t> SystemTable::find(const char *name) const noexcept
{
	if (name == nullptr)
		return std::nullopt;
	for (std::size_t i = 0; i < entries_.size(); ++i) {
		if (std::strcmp(entries_[i].name.data(), name) == 0)
			return i;
	}
	return std::nullopt;
}

std::optional<int32_t> SystemTable::find_handle(const char *name) const noexcept
{
	const auto index = find(name);
	if (!index)
		return std::nullopt;
	return entries_[*index].handle;
}

bool SystemTable::add(const char *name, int32_t handle) noexcept
{
	SystemEntry entry;
	// Copies at most 79 bytes into the zeroed cell, so its last byte always stays NUL.
	std::strncpy(entry.name.data(), name, entry.name.size() - 1);
	entry.handle = handle;
	try {
		entries_.push_back(entry);
	} catch (const std::bad_alloc &) {
		return false;
	}
	return true;
}

void SystemTable::remove(std::size_t index) noexcept
{
	entries_[index] = entries_.back();
	entries_.pop_back();
}

SystemTable &system_table() noexcept
{
	static SystemTable table;
	return table;
}

} // namespace tolm
