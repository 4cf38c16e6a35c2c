// Exported system-property and command functions: look the name up in the
// property table and refuse what the row does not allow before any traffic,
// then hand the row to the session's operation.
#include <algorithm>
#include <cstring>
#include <optional>
#include <ranges>
#include <string>
#include <variant>

#include <voltaryx/malloc_list.h>

#include "api_support.h"
#include "mf4410lib.h"
#include "session/session.h"
#include "session/sys_prop.h"
#include "wire/sys_prop.h"

namespace {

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

bool IsCommand(const SysPropDesc &row) noexcept
{
	return row.kind == SysPropKind::command;
}

bool CanRead(const SysPropDesc &row) noexcept
{
	return row.available && row.decode;
}

bool CanWrite(const SysPropDesc &row) noexcept
{
	return row.available && row.encode;
}

bool CanRun(const SysPropDesc &row) noexcept
{
	return row.available && !row.steps[0].empty();
}

// What an export accepts of a row, in the order it checks: a row of that
// name, of a fitting kind, and usable now; each refusal has its own status.
struct RowRule {
	Status not_found;
	bool (*fits)(const SysPropDesc &) noexcept;
	Status unfit;
	bool (*usable)(const SysPropDesc &) noexcept; // null: not asked
	Status unusable;
};

constexpr RowRule kInfoRule{Status::property_not_found, IsProperty, Status::not_a_property, nullptr, Status::ok};
constexpr RowRule kGetRule{Status::property_not_found, IsProperty, Status::no_get, CanRead,
                           Status::property_unavailable};
constexpr RowRule kSetRule{Status::property_not_found, IsWritable, Status::no_set, CanWrite,
                           Status::property_unavailable};
constexpr RowRule kExecRule{Status::command_not_found, IsCommand, Status::not_a_command, CanRun,
                            Status::command_unavailable};

// The status with which `rule` refuses `row` (nullptr: no row of that name),
// or ok.
Status Refusal(const RowRule &rule, const SysPropDesc *row) noexcept
{
	if (!row)
		return rule.not_found;
	if (!rule.fits(*row))
		return rule.unfit;
	if (rule.usable && !rule.usable(*row))
		return rule.unusable;
	return Status::ok;
}

// The row named `name` when no pointer among `name` and `others` is null and
// `rule` accepts the row; else nullptr with the refusal stored in the session.
template <class... Others>
const SysPropDesc *AcceptedRow(Session &session, const RowRule &rule, const char *name,
                               const Others *...others) noexcept
{
	if (mf4410::api::MissingArgument(session, name, others...))
		return nullptr;
	const SysPropDesc *row = mf4410::wire::FindSysProp(name);
	if (const Status refusal = Refusal(rule, row); refusal != Status::ok) {
		session.set_error(refusal);
		return nullptr;
	}
	return row;
}

// The names of the rows that `wanted` accepts, in table order, as one block of
// NUL-terminated texts for the caller.
template <class Wanted>
Mf4410Status HandOverNames(Session &session, uint16_t *count, char **names, Wanted wanted)
{
	if (mf4410::api::MissingArgument(session, count, names))
		return session.status();
	auto rows = mf4410::wire::kSysPropTable |
	            std::views::filter([&](const SysPropDesc &row) { return row.kind != SysPropKind::end && wanted(row); });
	*names = voltaryx::MakeNameBlock(rows, [](const SysPropDesc &row) { return row.name; }).release();
	*count = static_cast<uint16_t>(std::ranges::distance(rows));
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
		return HandOverNames(session, count, names, [](const SysPropDesc &row) { return !IsCommand(row); });
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetExecCommList(Mf4410Handle h, uint16_t *count, char **names)
{
	return mf4410::api::WithSession(h,
	                                [&](Session &session) { return HandOverNames(session, count, names, IsCommand); });
}

MF4410_EXPORT Mf4410Status Mf4410GetSysPropInfo(Mf4410Handle h, const char *propName, int32_t *mode, int32_t *typeCode)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		const SysPropDesc *row = AcceptedRow(session, kInfoRule, propName, mode, typeCode);
		if (!row)
			return session.status();
		*mode = row->mode;
		*typeCode = static_cast<int32_t>(row->type_code);
		return session.set_ok_keep_message();
	});
}

MF4410_EXPORT Mf4410Status Mf4410GetSysProp(Mf4410Handle h, const char *propName, void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		const SysPropDesc *row = AcceptedRow(session, kGetRule, propName, value);
		if (!row)
			return session.status();
		SysPropValue read;
		if (const Mf4410Status status = mf4410::session::GetSysProp(session, *row, read); status != 0)
			return status;
		StoreValue(read, value);
		return session.status();
	});
}

MF4410_EXPORT Mf4410Status Mf4410SetSysProp(Mf4410Handle h, const char *propName, const void *value)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		const SysPropDesc *row = AcceptedRow(session, kSetRule, propName, value);
		if (!row)
			return session.status();
		const std::optional<SysPropValue> loaded = LoadValue(*row, value);
		if (!loaded)
			return session.set_error(Status::out_of_range);
		return mf4410::session::SetSysProp(session, *row, *loaded);
	});
}

MF4410_EXPORT Mf4410Status Mf4410ExecComm(Mf4410Handle h, const char *commName)
{
	return mf4410::api::WithSession(h, [&](Session &session) {
		const SysPropDesc *row = AcceptedRow(session, kExecRule, commName);
		if (!row)
			return session.status();
		return mf4410::session::ExecCommand(session, *row);
	});
}

} // extern "C"
