// Every system-property decoder: the first byte picks a command-table row, the
// rest is that command's reply.  Each property read with that get command
// (GETSYSNAME serves two) decodes the data part, as the property getter does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_check.h"
#include "wire/command_table.h"
#include "wire/sys_prop.h"

namespace {

void CheckValue(const mf4410::wire::SysPropDesc &row, const mf4410::wire::SysPropValue &value)
{
	const auto *text = std::get_if<std::string>(&value);
	fuzz::Check((text != nullptr) == row.is_text(), "value has the row's form");
	if (!text)
		return;
	fuzz::Check(text->find('\0') == std::string::npos, "text stops at a NUL");
	if (row.get_command == "GETSYSNAME")
		fuzz::Check(text->size() <= mf4410::wire::kSysNameChars, "system name cut to its length");
	if (!row.encode)
		return;
	// A text read back is written unchanged.
	const std::size_t encoded = mf4410::wire::CountBytes([&](mf4410::wire::Writer &out) { row.encode(out, value); });
	fuzz::Check(encoded == text->size(), "text encodes to its own bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size == 0)
		return 0;
	const mf4410::wire::CommandDesc &command = mf4410::wire::kCommandTable[data[0] % mf4410::wire::kCommandCount];
	const std::span<const std::byte> reply = fuzz::AsBytes(data + 1, size - 1);

	for (const mf4410::wire::SysPropDesc &row : mf4410::wire::kSysPropTable) {
		if (!row.decode || row.get_command != command.name)
			continue;
		const auto part = fuzz::DataPart(row.get_command, reply);
		if (!part)
			return 0;
		const std::optional<mf4410::wire::SysPropValue> value = row.decode(*part);
		if (value)
			CheckValue(row, *value);
	}
	return 0;
}
