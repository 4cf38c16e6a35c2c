// Exported session functions: check the arguments, call the session layer.
#include <cstring>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/cache.h"
#include "session/login.h"
#include "session/session.h"

namespace {

constexpr char kLibraryRelease[] = "1.00";
// The caller's release buffer must hold MF4410_RELEASE_SIZE bytes: the literal plus its NUL, all
// of which are copied.
static_assert(sizeof kLibraryRelease == MF4410_RELEASE_SIZE);

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Handle Mf4410Login(const char *connType, const char *address, const char *userName,
                                       const char *password)
{
	// No session exists yet, so the refusal is stored as the login and logout message, which
	// Mf4410LogInOutErr returns. -1 is returned in place of a handle.
	if (!connType || !address || !userName || !password) {
		mf4410::session::SetLogInOutMsg(mf4410::session::StatusText(mf4410::session::Status::out_of_range));
		return -1;
	}
	return mf4410::session::Login(connType, address, userName, password);
}

MF4410_EXPORT Mf4410Status Mf4410Logout(Mf4410Handle h)
{
	return mf4410::session::Logout(h);
}

MF4410_EXPORT const char *Mf4410GetError(Mf4410Handle h)
{
	const mf4410::session::Session *session = mf4410::session::SessionFor(h);
	// An unknown handle gets kTextNoSystem instead of null, so the caller always receives a text.
	return session ? session->message() : mf4410::session::kTextNoSystem.data();
}

MF4410_EXPORT const char *Mf4410LogInOutErr(void)
{
	return mf4410::session::LogInOutMsg();
}

MF4410_EXPORT Mf4410Status Mf4410LibSwRel(char *release)
{
	// With no session involved, there is nowhere to store a message, so only the status is
	// returned.
	if (!release)
		return MF4410_ERR_OUT_OF_RANGE;
	std::memcpy(release, kLibraryRelease, sizeof kLibraryRelease);
	return MF4410_OK;
}

MF4410_EXPORT Mf4410Status Mf4410GetSysInfo(Mf4410Handle h)
{
	// Rebuilds the configuration cache that the parameter info and property functions read from.
	return mf4410::api::WithSession(
	    h, [](mf4410::session::Session &session) { return mf4410::session::RefreshCache(session); });
}

} // extern "C"
