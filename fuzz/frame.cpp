// Frame reception as a session's link does it (Transact): length, payload,
// the bytes a read brings beyond the frame, the echo match that drops frames
// that are not the reply, and, when the link is out of step and may stand
// inside a frame, the drain before the send.  Leading bytes pick the state and the points where the input is
// cut into reads (an empty piece is a wake-up that finds nothing); the rest is what
// the crate sends.  The same bytes are received once in those pieces and
// once whole, and both runs must end alike (how much a read brings beyond
// the frame may differ).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "net/stream.h"
#include "session/link.h"
#include "session/session.h"
#include "wire/command_table.h"

namespace {

using mf4410::net::Deadline;
using mf4410::net::IoResult;

// A peer that sent `pending` before the request and `replies` after it, each
// arriving in the given pieces, and then closed.  Nothing waits; an empty
// piece is a wake-up that finds nothing.
class ScriptedStream final : public mf4410::net::Stream
{
public:
	ScriptedStream(std::vector<std::vector<std::byte>> pending, std::vector<std::vector<std::byte>> replies)
	    : pending_(std::move(pending)), replies_(std::move(replies))
	{}

	IoResult send_all(std::span<const std::byte>, const Deadline &) noexcept override { return IoResult::success(); }
	IoResult receive(std::span<std::byte> into, const Deadline &, std::size_t &received) noexcept override
	{
		received = 0;
		// What had arrived before the request first, then the replies.
		for (std::vector<std::vector<std::byte>> *pieces : {&pending_, &replies_}) {
			while (!pieces->empty() && pieces->front().empty()) // a wake-up that finds nothing
				pieces->erase(pieces->begin());
			if (pieces->empty())
				continue;
			std::vector<std::byte> &piece = pieces->front();
			received = std::min(into.size(), piece.size());
			std::memcpy(into.data(), piece.data(), received);
			piece.erase(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(received));
			return IoResult::success();
		}
		return {IoResult::Kind::closed, 0};
	}
	void discard_pending() noexcept override { pending_.clear(); }

private:
	std::vector<std::vector<std::byte>> pending_;
	std::vector<std::vector<std::byte>> replies_;
};

struct Outcome {
	Mf4410Status status;
	std::string message;
	std::vector<std::byte> reply;
	bool out_of_step;
	bool framed;
};

Outcome Receive(const mf4410::wire::CommandDesc &row, std::uint32_t key, bool out_of_step, bool framed,
                ScriptedStream stream)
{
	mf4410::session::Session session;
	session.session_key = key;
	session.command_in_use = &row;
	session.link_out_of_step = out_of_step;
	session.link_framed = framed;
	mf4410::wire::Writer request = mf4410::wire::BuildHeader(row, key, 0);
	std::vector<std::byte> reply;
	const Mf4410Status status = mf4410::session::Transact(session, stream, request, reply);
	if (status == 0) {
		fuzz::Check(reply.size() <= mf4410::session::kMaxReplyBytes, "a reply within the length limit");
		fuzz::Check(mf4410::wire::EchoMatches(row, key, reply), "only our own reply is taken");
	}
	return {status, session.message(), status == 0 ? reply : std::vector<std::byte>{}, session.link_out_of_step,
	        session.link_framed};
}

std::vector<std::vector<std::byte>> Whole(const std::vector<std::vector<std::byte>> &pieces)
{
	std::vector<std::byte> all;
	for (const auto &piece : pieces)
		all.insert(all.end(), piece.begin(), piece.end());
	if (all.empty())
		return {};
	return {all};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	FuzzedDataProvider input(data, size);
	const auto &row =
	    mf4410::wire::kCommandTable[input.ConsumeIntegralInRange<std::size_t>(0, mf4410::wire::kCommandCount - 1)];
	const bool out_of_step = input.ConsumeBool();
	const bool framed = input.ConsumeBool();
	const std::uint32_t key = input.ConsumeIntegral<std::uint32_t>();
	const std::size_t pending_pieces = input.ConsumeIntegralInRange<std::size_t>(0, 4);
	std::vector<std::size_t> cuts(input.ConsumeIntegralInRange<std::size_t>(0, 32));
	for (std::size_t &cut : cuts)
		cut = input.ConsumeIntegralInRange<std::size_t>(0, 64);
	const std::vector<std::uint8_t> rest = input.ConsumeRemainingBytes<std::uint8_t>();

	// The bytes in pieces at the cuts (0: a read that finds nothing); the
	// first `pending_pieces` had arrived before the request went out.
	std::vector<std::vector<std::byte>> pending, replies;
	std::size_t at = 0;
	for (std::size_t i = 0; i <= cuts.size(); ++i) {
		const std::size_t length = i < cuts.size() ? std::min(cuts[i], rest.size() - at) : rest.size() - at;
		const auto *begin = reinterpret_cast<const std::byte *>(rest.data()) + at;
		(i < pending_pieces ? pending : replies).emplace_back(begin, begin + length);
		at += length;
	}

	const Outcome cut = Receive(row, key, out_of_step, framed, ScriptedStream(pending, replies));
	const Outcome whole = Receive(row, key, out_of_step, framed, ScriptedStream(Whole(pending), Whole(replies)));
	fuzz::Check(cut.status == whole.status, "the same status whatever the cut points");
	fuzz::Check(cut.message == whole.message, "the same message whatever the cut points");
	fuzz::Check(cut.reply == whole.reply, "the same reply whatever the cut points");
	fuzz::Check(cut.out_of_step == whole.out_of_step && cut.framed == whole.framed,
	            "the same link state whatever the cut points");
	return 0;
}
