/*
 * Holds the process-wide session table, the handle counter and the two shared text buffers, and
 * writes each session's status and message. Sessions are kept as unique_ptrs in login order;
 * lookups by handle scan the table in order, and a removal shifts later entries down, so an index
 * taken before a removal no longer points at the same session. A login checks HandlesExhausted,
 * gives the new session NextHandle, and calls ConsumeHandle only after it succeeded, so a failed
 * login uses up no handle. Every stored text goes through CopyCut, which cuts it to fit its fixed
 * buffer with a NUL.
 */
#include "session/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace mf4410::session {

namespace {

// The library's only globals, as one call is made at a time.
std::vector<std::unique_ptr<Session>> g_sessions;
// Wider than a handle so that it can hold one past the largest handle without overflowing.
std::int64_t g_next_handle = 0; // one past the largest handle counts as exhausted
std::array<char, MF4410_LOGINOUT_MSG_SIZE> g_log_in_out_msg{};
std::array<char, 80> g_os_error_text{};

template <std::size_t N>
void CopyCut(std::array<char, N> &field, std::string_view text) noexcept
{
	// N - 1 keeps a byte for the NUL: a 70-character text in a 64-byte field keeps 63 characters
	// and puts the NUL at index 63.
	const std::size_t length = std::min(text.size(), N - 1);
	std::memcpy(field.data(), text.data(), length);
	field[length] = '\0';
}

} // namespace

Mf4410Status Session::set_error(Mf4410Status code, std::string_view text) noexcept
{
	CopyCut(message_, text);
	status_ = static_cast<std::int16_t>(code);
	return status_;
}

Mf4410Status Session::set_error_of_exception() noexcept
{
	try {
		// Rethrows the exception in flight so that the handlers below can sort it by type; outside
		// a catch block a bare throw calls std::terminate.
		throw;
	} catch (const std::bad_alloc &) {
		return set_error(Status::no_memory);
	} catch (...) {
		return set_error(ToC(Status::command_unavailable), kTextInternalError);
	}
}

Mf4410Status Session::set_os_error(Status code, int os_error) noexcept
{
	return set_error(ToC(code), OsErrorText(os_error));
}

Mf4410Status Session::set_ok_keep_message() noexcept
{
	status_ = 0;
	return status_;
}

const wire::SysInfo *Session::require_cache() noexcept
{
	// Two cases leave no cache: a logout that lost the link also closed the socket, so that case
	// reports what a send on it would; any other missing cache is a failed allocation.
	if (!cache) {
		// Released with the link that a failed logout lost: as a send on it fails.
		if (link_out_of_step && !socket.is_open())
			set_os_error(Status::send_failed, ENOTCONN);
		else
			set_error(ToC(Status::no_memory), kTextNoMemoryForCache);
	}
	return cache.get();
}

int FindSession(Mf4410Handle handle) noexcept
{
	for (std::size_t i = 0; i < g_sessions.size(); ++i) {
		if (g_sessions[i]->handle == handle)
			return static_cast<int>(i);
	}
	return -1;
}

Session *SessionFor(Mf4410Handle handle) noexcept
{
	const int index = FindSession(handle);
	return index < 0 ? nullptr : g_sessions[static_cast<std::size_t>(index)].get();
}

Session &SessionAt(int index) noexcept
{
	return *g_sessions[static_cast<std::size_t>(index)];
}

int SessionCount() noexcept
{
	return static_cast<int>(g_sessions.size());
}

int AddSession()
{
	auto session = std::make_unique<Session>();
	g_sessions.push_back(std::move(session));
	return static_cast<int>(g_sessions.size()) - 1;
}

void RemoveSession(int index) noexcept
{
	// The index must be valid; every later session moves down one place.
	g_sessions.erase(g_sessions.begin() + index);
	// Erasing keeps the vector's capacity, so only the swap with an empty vector frees it once the
	// last session is gone.
	if (g_sessions.empty())
		std::vector<std::unique_ptr<Session>>().swap(g_sessions); // releases the array
}

bool HandlesExhausted() noexcept
{
	// Compared in 64 bits, so this turns true only after the largest handle has been consumed.
	return g_next_handle > std::numeric_limits<Mf4410Handle>::max();
}

Mf4410Handle NextHandle() noexcept
{
	return static_cast<Mf4410Handle>(g_next_handle);
}

void ConsumeHandle() noexcept
{
	++g_next_handle;
}

void SetLogInOutMsg(std::string_view text) noexcept
{
	CopyCut(g_log_in_out_msg, text);
}

const char *LogInOutMsg() noexcept
{
	return g_log_in_out_msg.data();
}

const char *OsErrorText(int os_error) noexcept
{
	// snprintf cuts at the buffer size and always ends with a NUL; the next call overwrites the
	// same buffer.
	std::snprintf(g_os_error_text.data(), g_os_error_text.size(), "Operating System Error: %d", os_error);
	return g_os_error_text.data();
}

} // namespace mf4410::session
