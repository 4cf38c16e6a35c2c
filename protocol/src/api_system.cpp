// Exported system-property and command functions: look the name up in the
// property table, refuse what the row does not allow before any traffic, then
// make the row's exchanges.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/exchange.h"
#include "session/session.h"
#include "wire/sys_prop.h"

namespace {

using mf4410::session::Exchange;
using mf4410::session::Session;
using mf4410::session::Status;
using mf4410::wire::SysPropDesc;
using mf4410::wire::SysPropKind;
using mf4410::wire::SysPropValue;

static_assert(MF4410_SYSPROP_TEXT_SIZE > mf4410::wire::kSysNameChars);

bool IsProperty(const SysPropDesc &row) noexcept
{
	return row.kind == SysPropKind::read_only || row.kind == SysPropKind::read_write;
}

bool IsWritable(const SysPropDesc &row) noexcept
{
	return row.kind == SysPropKind::write_only || row.kind == SysPropKind::read_write;
}

// The row named `name`, or nullptr with `not_found` stored in the session.
const SysPropDesc *FindRow(Session &session, const char *name, Status not_found) noexcept
{
	const SysPropDesc *row = mf4410::wire::FindSysProp(name);
	if (!row)
		session.set_error(not_found);
	return row;
}

// The names of the rows that `wanted` accepts, in table order, as one block of
// NUL-terminated texts for the caller.
template <class Wanted>
Mf4410Status HandOverNames(Session &session, uint16_t *count, char **names, Wanted wanted)
{
	if (mf4410::api::MissingArgument(session, count, names))
		return session.status();
	std::size_t rows = 0;
	std::size_t bytes = 0;
	for (const SysPropDesc &row : mf4410::wire::kSysPropTable) {
		if (row.kind == SysPropKind::end || !wanted(row))
			continue;
		++rows;
		bytes += row.name.size() + 1;
	}
	voltaryx::MallocList<char> block = voltaryx::AllocateList<char>(bytes);
	char *next = block.get();
	for (const SysPropDesc &row : mf4410::wire::kSysPropTable) {
		if (row.kind == SysPropKind::end || !wanted(row))
			continue;
		std::memcpy(next, row.name.data(), row.name.size());
		next += row.name.size();
		*next++ = '\0';
	}
	*names = block.release();
	*count = static_cast<uint16_t>(rows);
	return session.set_ok_keep_message();
}

// Writes a decoded value into the caller's storage: a 16-bit integer, or a
// text cut to MF4410_SYSPROP_TEXT_SIZE - 1 characters and a NUL.
void StoreValue(const SysPropValue &value, void *storage) noexcept
{
	if (const auto *number = std::get_if<std::int16_t>(&value)) {
		std::memcpy(storage, number, sizeof *number);
		return;
	}
	const auto *text = std::get_if<std::string>(&value);
	if (!text)
		return;
	const std::size_t length = std::min<std::size_t>(text->size(), MF4410_SYSPROP_TEXT_SIZE - 1);
	auto *out = static_cast<char *>(storage);
	std::memcpy(out, text->data(), length);
	out[length] = '\0';
}

// The caller's value in the row's form; nothing for a text that has no NUL
// within MF4410_SYSPROP_TEXT_SIZE bytes.
std::optional<SysPropValue> LoadValue(const SysPropDesc &row, const void *storage)
{
	if (!row.is_text()) {
		std::int16_t number = 0;
		std::memcpy(&number, storage, sizeof number);
		return number;
	}
	const auto *text = static_cast<const char *>(storage);
	const std::size_t length = strnlen(text, MF4410_SYSPROP_TEXT_SIZE);
	if (length == MF4410_SYSPROP_TEXT_SIZE)
		return std::nullopt;
	return std::string(text, length);
}

} // namespace

extern "C" {

MF4410_EXPORT Mf4410Status Mf4410GetSysPropList(Mf4410Handle h, uint16_t *count, char **names)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		return HandOverNames(session, count, names,
		                     [](const SysPropDesc &row) { return row.kind != SysPropKind::command; });
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetExecCommList(Mf4410Handle h, uint16_t *count, char **names)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		return HandOverNames(session, count, names,
		                     [](const SysPropDesc &row) { return row.kind == SysPropKind::command; });
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetSysPropInfo(Mf4410Handle h, const char *propName, int32_t *mode, int32_t *typeCode)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, propName, mode, typeCode))
			return session.status();
		const SysPropDesc *row = FindRow(session, propName, Status::property_not_found);
		if (!row)
			return session.status();
		if (!IsProperty(*row))
			return session.set_error(Status::not_a_property);
		*mode = row->mode;
		*typeCode = static_cast<int32_t>(row->type_code);
		return session.set_ok_keep_message();
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetSysProp(Mf4410Handle h, const char *propName, void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, propName, value))
			return session.status();
		const SysPropDesc *row = FindRow(session, propName, Status::property_not_found);
		if (!row)
			return session.status();
		if (!IsProperty(*row))
			return session.set_error(Status::no_get);
		if (!row->available || !row->decode)
			return session.set_error(Status::property_unavailable);

		Exchange get(session, row->get_command, 0);
		if (const Mf4410Status status = get.run(); status != 0)
			return status;
		const std::optional<SysPropValue> decoded = row->decode(get.data_bytes());
		if (!decoded)
			return get.malformed();
		StoreValue(*decoded, value);
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetSysProp(Mf4410Handle h, const char *propName, const void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, propName, value))
			return session.status();
		const SysPropDesc *row = FindRow(session, propName, Status::property_not_found);
		if (!row)
			return session.status();
		if (!IsWritable(*row))
			return session.set_error(Status::no_set);
		if (!row->available || !row->encode)
			return session.set_error(Status::property_unavailable);
		const std::optional<SysPropValue> loaded = LoadValue(*row, value);
		if (!loaded)
			return session.set_error(Status::out_of_range);

		const std::vector<std::byte> argument = row->encode(*loaded);
		Exchange set(session, row->set_command, argument.size());
		set.request().bytes(argument);
		return set.run();
	});
}

MF4410_EXPORT Mf4410Status Mf4410ExecComm(Mf4410Handle h, const char *commName)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		if (mf4410::api::MissingArgument(session, commName))
			return session.status();
		const SysPropDesc *row = FindRow(session, commName, Status::command_not_found);
		if (!row)
			return session.status();
		if (row->kind != SysPropKind::command)
			return session.set_error(Status::not_a_command);
		if (!row->available || row->steps[0].empty())
			return session.set_error(Status::command_unavailable);

		// Each step is a whole exchange; a step that fails ends the command.
		for (const std::string_view step : row->steps) {
			Exchange exchange(session, step, 0);
			if (const Mf4410Status status = exchange.run(); status != 0)
				return status;
		}
		return session.status();
	});
}

} // extern "C"
