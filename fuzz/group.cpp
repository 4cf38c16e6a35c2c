// The GETGRPCOMP reply: header, then the member list decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "wire/group.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const auto part = fuzz::DataPart("GETGRPCOMP", fuzz::AsBytes(data, size));
	if (!part)
		return 0;
	const auto members = mf4410::wire::DecodeGroupMembers(*part);
	if (!members)
		return 0;

	// The count leads the data part; a non-empty list stands behind count and ":".
	const std::size_t count = fuzz::LeadingCount(*part);
	fuzz::Check(members->size() == count, "one member per counted word");
	fuzz::Check(count == 0 || 3 + 4 * count <= part->size(), "members inside the data part");
	return 0;
}
