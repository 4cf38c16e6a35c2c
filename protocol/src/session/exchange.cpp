/*
 * Runs one exchange: run() sends the prepared request through Transact, parses the reply header,
 * and records the data offset both in the session and here; data_bytes() exposes the data part
 * only after a parsed reply, and malformed() hands off to MalformedReply, which marks the link out
 * of step.
 */
#include "session/exchange.h"

#include <stdexcept>
#include <string>

#include "session/link.h"
#include "wire/command_table.h"

namespace mf4410::session {

const wire::CommandDesc &Exchange::Row(std::string_view command)
{
	const wire::CommandDesc *row = wire::FindCommandDesc(command);
	if (!row)
		throw std::logic_error("unknown command " + std::string(command));
	return *row;
}

Mf4410Status Exchange::run() noexcept
{
	// Reset first, so a run that fails leaves data_bytes() empty instead of using a stale offset.
	answered_ = false;
	reply_.clear(); // nothing of the session's last reply stands for this one
	if (!request_.ok()) {
		request_.wipe();
		return session_.set_error(Status::no_memory);
	}
	if (const Mf4410Status status = Transact(session_, request_, reply_); status != 0)
		return status;

	const std::optional<wire::ReplyHeader> header = wire::ParseReply(command_, reply_);
	if (!header)
		return malformed();
	session_.data_offset = static_cast<std::int32_t>(header->data_offset);
	data_offset_ = header->data_offset;
	answered_ = true;
	return session_.set_error(header->status, header->message);
}

std::span<const std::byte> Exchange::data_bytes() const noexcept
{
	if (!answered_)
		return {};
	return std::span<const std::byte>(reply_).subspan(data_offset_);
}

Mf4410Status Exchange::malformed() noexcept
{
	return MalformedReply(session_);
}

} // namespace mf4410::session
