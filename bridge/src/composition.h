#ifndef BRIDGE_SRC_COMPOSITION_H
#define BRIDGE_SRC_COMPOSITION_H

#include <voltaryx/malloc_list.h>

#include "mf4410lib.h"

#include <cstddef>
#include <cstdint>

namespace tolm {

// The crate's system composition, read for one call and released with it, so that its
// lists never outlive the call that asked for them.
class Composition
{
public:
	// Reads the composition of session `handle`; returns the Mf4410Status of the read.
	Mf4410Status read(Mf4410Handle handle) noexcept;

	// Channel count of the board in `slot`: the low 16 bits of crate 0's board word for
	// that slot, the board words of crate 0 standing for slots 0, 1, 2 and so on. A slot
	// beyond crate 0's boards counts 0 channels.
	uint16_t channel_count(std::size_t slot) const noexcept;

	// Channel counts of slots 0 to `slot_count` - 1, as a list for the caller; none when
	// memory for it cannot be had. For 0 slots the list has no entries but is still a
	// block, so that a caller never mistakes it for a missing list.
	voltaryx::MallocList<uint16_t> channel_counts(std::size_t slot_count) const noexcept;

private:
	uint8_t crate_count_ = 0;
	voltaryx::MallocList<uint16_t> crate_words_;
	voltaryx::MallocList<uint32_t> board_words_;
};

} // namespace tolm

#endif // BRIDGE_SRC_COMPOSITION_H
