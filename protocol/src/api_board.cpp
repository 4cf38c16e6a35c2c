// Exported board value, crate map and composition functions.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <voltaryx/crate_map_lists.h>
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

// Copies `text`, cut to fit, with a NUL into a caller's board text buffer.
void CopyBoardText(char *buffer, std::string_view text) noexcept
{
	// The cut leaves room for the NUL. With a buffer size of N, a text of N + 5 characters keeps
	// its first N - 1 characters and the NUL goes at index N - 1.
	const std::size_t length = std::min<std::size_t>(text.size(), MF4410_BOARD_TEXT_SIZE - 1);
	std::memcpy(buffer, text.data(), length);
	buffer[length] = '\0';
}

} // namespace

extern "C" {

// Fills the five outputs only inside the callback that TestBoard runs with the board's identity,
// and returns TestBoard's status unchanged. The model and description buffers must each hold
// MF4410_BOARD_TEXT_SIZE bytes.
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

// paramName is always required. slots and values may be null only when n is 0, because an empty
// span never reads them.
MF4410_EXPORT Mf4410Status Mf4410GetBdParam(Mf4410Handle h, uint16_t n, const uint16_t *slots, const char *paramName,
                                            void *values)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, paramName) ||
		    (n > 0 && mf4410::api::MissingArgument(session, slots, values)))
			return session.status();
		// GetBoardValues decides how the values buffer is laid out for the named parameter.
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
			voltaryx::CrateMapLists lists;
			// The name blocks are built only for a non-empty map. The three numeric lists below
			// are built in either case.
			if (!slots.empty()) {
				lists.models = voltaryx::MakeNameBlock(slots, [](const BoardIdentity &b) { return b.model; });
				lists.descriptions =
				    voltaryx::MakeNameBlock(slots, [](const BoardIdentity &b) { return b.description; });
			}
			lists.serial_numbers =
			    voltaryx::MakeList<std::uint16_t>(slots, [](const BoardIdentity &b) { return b.serial; });
			lists.firmware_minors =
			    voltaryx::MakeList<std::uint8_t>(slots, [](const BoardIdentity &b) { return b.firmware_minor(); });
			lists.firmware_majors =
			    voltaryx::MakeList<std::uint8_t>(slots, [](const BoardIdentity &b) { return b.firmware_major(); });

			*nrOfSlots = static_cast<std::uint16_t>(slots.size());
			// nrOfSlots is written just before the hand-over. If any list above throws,
			// WithSession turns the exception into a status and none of the caller's five list
			// pointers has been written.
			lists.hand_to({.models = models,
			               .descriptions = descriptions,
			               .serial_numbers = serNums,
			               .firmware_minors = fwMinors,
			               .firmware_majors = fwMajors});
		});
		if (status != 0)
			return status;
		// The lists are the caller's now, also when the refresh fails.
		return mf4410::session::RefreshCache(session);
	});
}

// Hands the caller two lists of its own: the crate words and the board words. nrOfCrates gives the
// number of crate words only.
MF4410_EXPORT Mf4410Status Mf4410GetSysComp(Mf4410Handle h, uint8_t *nrOfCrates, uint16_t **crateWords,
                                            uint32_t **boardWords)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, nrOfCrates, crateWords, boardWords))
			return session.status();
		mf4410::wire::SystemComposition composition;
		// If reading the composition fails, none of the three outputs is written.
		if (const Mf4410Status status = mf4410::session::GetSystemComposition(session, composition); status != 0)
			return status;
		// Both copies are made before any output is written. An exception from the second copy
		// therefore leaves every output untouched.
		auto crates = voltaryx::CopyToList<std::uint16_t>(composition.crate_words);
		auto boards = voltaryx::CopyToList<std::uint32_t>(composition.board_words);
		*nrOfCrates = static_cast<std::uint8_t>(composition.crate_words.size());
		*crateWords = crates.release();
		*boardWords = boards.release();
		// Returns the status the session holds at this point, not a fixed ok, so whatever
		// GetSystemComposition stored is kept.
		return session.status();
	});
}

} // extern "C"
