#include "composition.h"

#include <new>
#include <ranges>

namespace tolm {

namespace {

constexpr uint16_t kBoardCountMask = 0x00FF;   // low byte of a crate word
constexpr uint32_t kChannelCountMask = 0xFFFF; // low 16 bits of a board word

} // namespace

Mf4410Status Composition::read(Mf4410Handle handle) noexcept
{
	uint16_t *crate_words = nullptr;
	uint32_t *board_words = nullptr;
	const Mf4410Status status = Mf4410GetSysComp(handle, &crate_count_, &crate_words, &board_words);
	// Taken over whatever the status, so that nothing the call left behind can leak.
	crate_words_.reset(crate_words);
	board_words_.reset(board_words);
	if (status != 0)
		crate_count_ = 0;
	return status;
}

uint16_t Composition::channel_count(std::size_t slot) const noexcept
{
	if (crate_count_ == 0 || !crate_words_ || !board_words_)
		return 0;
	const std::size_t crate0_boards = crate_words_.get()[0] & kBoardCountMask;
	if (slot >= crate0_boards)
		return 0;
	return static_cast<uint16_t>(board_words_.get()[slot] & kChannelCountMask);
}

voltaryx::MallocList<uint16_t> Composition::channel_counts(std::size_t slot_count) const noexcept
{
	try {
		return voltaryx::MakeList<uint16_t>(std::views::iota(std::size_t{0}, slot_count),
		                                    [this](std::size_t slot) { return channel_count(slot); });
	} catch (const std::bad_alloc &) {
		return nullptr;
	}
}

} // namespace tolm
