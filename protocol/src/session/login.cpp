#include "session/login.h"

#include <new>

#include "session/cache.h"
#include "session/exchange.h"
#include "session/link.h"
#include "session/session.h"

namespace mf4410::session {

namespace {

// After a logout that failed with the link out of step (the crate closed,
// stopped answering or cut its reply short) the session stays for its handle,
// status and message, but no exchange can use its link again, and the wrapper,
// which forgets the name of such a system, never names it again.  Its socket,
// the bytes it had buffered and its cache go.
void ReleaseLostLink(Session &session) noexcept
{
	CloseLink(session);
	session.received = net::ReceiveBuffer();
	std::vector<std::byte>().swap(session.reply);
	session.cache.reset();
}

// Connect, LOGIN, GETSYSINFO; returns the status of the first step that failed.
Mf4410Status OpenSession(Session &session, std::string_view connection_type, std::string_view address,
                         std::string_view user_name, std::string_view password)
{
	if (const Mf4410Status status = OpenLink(session, connection_type, address); status != 0)
		return status;

	Exchange login(session, wire::CommandRow("LOGIN"),
	               [&](wire::Writer &out) { out.text(user_name).separator().text(password); });
	if (const Mf4410Status status = login.run(); status != 0)
		return status;
	wire::Reader data = login.data();
	const std::uint32_t key = data.u32();
	if (!data.ok())
		return login.malformed();

	session.session_key = key;
	session.handle = NextHandle();
	session.cache.reset();
	return RefreshCache(session);
}

} // namespace

Mf4410Handle Login(std::string_view connection_type, std::string_view address, std::string_view user_name,
                   std::string_view password) noexcept
{
	if (HandlesExhausted()) {
		SetLogInOutMsg(kTextNoMoreLogins);
		return -1;
	}
	SetLogInOutMsg(kTextOk);

	int index = -1;
	try {
		index = AddSession();
	} catch (const std::bad_alloc &) {
		SetLogInOutMsg(kTextNoMemoryForLogin);
		return -1;
	}
	Session &session = SessionAt(index);

	Mf4410Status status;
	try {
		status = OpenSession(session, connection_type, address, user_name, password);
	} catch (...) {
		status = session.set_error_of_exception();
	}
	if (status != 0) {
		SetLogInOutMsg(session.message());
		if (session.socket.is_open())
			CloseLink(session);
		RemoveSession(index);
		return -1;
	}
	ConsumeHandle();
	return session.handle;
}

Mf4410Status Logout(Mf4410Handle handle) noexcept
{
	SetLogInOutMsg(kTextOk);
	const int index = FindSession(handle);
	if (index < 0) {
		SetLogInOutMsg(kTextNoSystem);
		return ToC(Status::no_system);
	}
	Session &session = SessionAt(index);

	Mf4410Status status;
	try {
		Exchange logout(session, wire::CommandRow("LOGOUT"));
		status = logout.run();
	} catch (...) {
		status = session.set_error_of_exception();
	}
	SetLogInOutMsg(session.message());
	if (status == 0) {
		CloseLink(session);
		RemoveSession(index);
	} else if (session.link_out_of_step) {
		ReleaseLostLink(session);
	}
	return status;
}

} // namespace mf4410::session
