// The reply header parser and the echo check for every row of the command
// table: the first byte picks the row, the rest is the reply payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/command_table.h"
#include "wire/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size == 0)
		return 0;
	const auto &row = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
	const std::span<const std::byte> reply = fuzz::AsBytes(data + 1, size - 1);

	// The echo check that resynchronises a link, with the key the reply carries
	// where the echo's key stands, so that matching echoes are reached too.
	mf4410::wire::Reader key_bytes(reply.subspan(std::min(reply.size(), row.name.size() + 1)));
	if (mf4410::wire::EchoMatches(row, key_bytes.u32(), reply))
		fuzz::Check(reply.size() + 1 >= mf4410::wire::EchoLength(row), "a matching echo lies inside the reply");

	const std::optional<mf4410::wire::ReplyHeader> header = mf4410::wire::ParseReply(row, reply);
	if (!header)
		return 0;
	fuzz::Check(header->data_offset <= reply.size(), "data offset inside the reply");
	fuzz::CheckText(reply, header->message, "message");
	return 0;
}
