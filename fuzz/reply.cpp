// The reply header parser and the echo match for every row of the command
// table: the first byte picks the row, the rest is the reply payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/command_table.h"
#include "wire/reader.h"
#include "wire/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size == 0)
		return 0;
	const auto &row = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
	const std::span<const std::byte> reply = fuzz::AsBytes(data + 1, size - 1);

	// The echo match that tells a frame that is the reply from one that is
	// not, with the key the reply carries where the echo's key stands, so
	// that matching echoes are reached too.  Checked against the echo written
	// out as the request's header writes it: the name, ":", and for a keyed
	// command the key and ":".
	mf4410::wire::Reader key_bytes(reply.subspan(std::min(reply.size(), row.name.size() + 1)));
	const std::uint32_t key = key_bytes.u32();
	mf4410::wire::Writer request = mf4410::wire::BuildHeader(row, key, 1);
	request.separator();
	const std::span<const std::byte> echo = request.payload().first(mf4410::wire::EchoLength(row));
	const std::size_t common = std::min(echo.size(), reply.size());
	const bool agree = std::equal(echo.begin(), echo.begin() + static_cast<std::ptrdiff_t>(common), reply.begin());
	const mf4410::wire::EchoMatch match = mf4410::wire::MatchEcho(row, key, reply);
	fuzz::Check(match == (!agree                       ? mf4410::wire::EchoMatch::foreign
	                      : reply.size() < echo.size() ? mf4410::wire::EchoMatch::cut_short
	                                                   : mf4410::wire::EchoMatch::reply),
	            "a frame is the reply exactly when it begins with the request's echo");

	const std::optional<mf4410::wire::ReplyHeader> header = mf4410::wire::ParseReply(row, reply);
	if (!header)
		return 0;
	fuzz::Check(header->data_offset <= reply.size(), "data offset inside the reply");
	fuzz::CheckText(reply, header->message, "message");
	return 0;
}
