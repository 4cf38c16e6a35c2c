// Exported board value, crate map and composition functions.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/cache.h"
#include "session/session.h"
#include "session/values.h"
#include "wire/crate_map.h"
#include "wire/sys_info.h"

namespace {

using mf4410::session::Session;
using mf4410::session::Status;
using mf4410::wire::BoardIdentity;
using voltaryx::AllocateList;
using voltaryx::MallocList;

// Copies `text`, cut to fit, with a NUL into a caller's board text buffer.
void CopyBoardText(char *buffer, std::string_view text) noexcept
{
	const std::size_t length = std::min<std::size_t>(text.size(), MF4410_BOARD_TEXT_SIZE - 1);
	std::memcpy(buffer, text.data(), length);
	buffer[length] = '\0';
}

// One NUL-ended text per slot, back to back.
template <class Field>
MallocList<char> NameBlock(const std::vector<BoardIdentity> &slots, Field field)
{
	std::string block;
	for (const BoardIdentity &slot : slots) {
		block.append(field(slot));
		block.push_back('\0');
	}
	MallocList<char> list = AllocateList<char>(block.size());
	std::memcpy(list.get(), block.data(), block.size());
	return list;
}

template <class T, class Field>
MallocList<T> NumberList(const std::vector<BoardIdentity> &slots, Field field)
{
	MallocList<T> list = AllocateList<T>(slots.size());
	for (std::size_t i = 0; i < slots.size(); ++i)
		list[i] = field(slots[i]);
	return list;
}

template <class T>
MallocList<T> CopyList(const std::vector<T> &numbers)
{
	MallocList<T> list = AllocateList<T>(numbers.size());
	if (!numbers.empty())
		std::memcpy(list.get(), numbers.data(), numbers.size() * sizeof(T));
	return list;
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410TestBdPresence(Mf4410Handle h, uint16_t slot, char *model, char *description,
                                                uint16_t *serNum, uint8_t *fwMinor, uint8_t *fwMajor)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, model, description, serNum, fwMinor, fwMajor))
			return session.status();
		return mf4410::session::TestBoard(session, slot, [&](const BoardIdentity &board) {
			CopyBoardText(model, board.model);
			CopyBoardText(description, board.description);
			*serNum = board.serial;
			*fwMinor = board.firmware_minor();
			*fwMajor = board.firmware_major();
		});
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetBdParam(Mf4410Handle h, uint16_t n, const uint16_t *slots, const char *paramName,
                                            void *values)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramName) ||
		    (n > 0 && mf4410::api::MissingArgument(session, slots, values)))
			return session.status();
		return mf4410::session::GetBoardValues(session, paramName, std::span<const std::uint16_t>(slots, n), values);
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetCrateMap(Mf4410Handle h, uint16_t *nrOfSlots, char **models, char **descriptions,
                                             uint16_t **serNums, uint8_t **fwMinors, uint8_t **fwMajors)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, nrOfSlots, models, descriptions, serNums, fwMinors, fwMajors))
			return session.status();
		const Mf4410Status status = mf4410::session::GetCrateMap(session, [&](const std::vector<BoardIdentity> &slots) {
			// Everything is built before anything is handed over.
			MallocList<char> model_block;
			MallocList<char> description_block;
			if (!slots.empty()) {
				model_block = NameBlock(slots, [](const BoardIdentity &b) { return b.model; });
				description_block = NameBlock(slots, [](const BoardIdentity &b) { return b.description; });
			}
			auto serials = NumberList<std::uint16_t>(slots, [](const BoardIdentity &b) { return b.serial; });
			auto minors = NumberList<std::uint8_t>(slots, [](const BoardIdentity &b) { return b.firmware_minor(); });
			auto majors = NumberList<std::uint8_t>(slots, [](const BoardIdentity &b) { return b.firmware_major(); });

			*nrOfSlots = static_cast<std::uint16_t>(slots.size());
			*models = model_block.release();
			*descriptions = description_block.release();
			*serNums = serials.release();
			*fwMinors = minors.release();
			*fwMajors = majors.release();
		});
		if (status != 0)
			return status;
		// The lists are the caller's now, also when the refresh fails.
		return mf4410::session::RefreshCache(session);
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetSysComp(Mf4410Handle h, uint8_t *nrOfCrates, uint16_t **crateWords,
                                            uint32_t **boardWords)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, nrOfCrates, crateWords, boardWords))
			return session.status();
		mf4410::wire::SystemComposition composition;
		if (const Mf4410Status status = mf4410::session::GetSystemComposition(session, composition); status != 0)
			return status;
		auto crates = CopyList(composition.crate_words);
		auto boards = CopyList(composition.board_words);
		*nrOfCrates = static_cast<std::uint8_t>(composition.crate_words.size());
		*crateWords = crates.release();
		*boardWords = boards.release();
		return session.status();
	});
}

} // extern "C"
