// The GETCHNAME reply: header, then the channel-name decoder for as many
// names as the request asked for.  Asking for fewer names gives the first
// ones of the longer answer, and every name lies inside the data part.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("GETCHNAME", fuzz::AsBytes(data, size));
	if (!part)
		return 0;

	// Every name ends with a NUL, except that a last one may end with the data.
	const std::size_t ended = static_cast<std::size_t>(std::count(part->begin(), part->end(), std::byte{0}));
	auto all = mf4410::wire::DecodeChannelNames(*part, ended + 1);
	if (!all)
		all = mf4410::wire::DecodeChannelNames(*part, ended);
	for (const std::size_t n :
	     {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{16}, ended, ended + 1, ended + 2}) {
		const auto names = mf4410::wire::DecodeChannelNames(*part, n);
		if (!names)
			continue;
		fuzz::Check(names->size() == n, "one name per channel asked for");
		fuzz::Check(all && all->size() >= n, "a shorter answer is part of the longest one");
		for (std::size_t i = 0; i < n; ++i) {
			fuzz::CheckText(*part, (*names)[i], "channel name");
			fuzz::Check((*names)[i] == (*all)[i], "names do not depend on how many were asked for");
		}
	}
	return 0;
}
