#ifndef BRIDGE_INCLUDE_TOLMBRIDGE_H
#define BRIDGE_INCLUDE_TOLMBRIDGE_H

/*
 * tolmbridge: high-voltage crates addressed by a name of the caller's choosing.
 *
 * A caller registers a crate under a system name with TOLMHVInitSystem, which logs in
 * through mf4410lib, and from then on names the system instead of the session handle.
 * Every call but the two text functions and TOLMHVSetBdParam forwards to the mf4410lib
 * function of the same stem; TOLMHVGetCrateMap and TOLMHVTestBdPresence also add the
 * channel count of each board, read from the crate's system composition.
 *
 * One call at a time: the library keeps one process-wide table of systems and takes no lock.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TOLMBRIDGE_BUILDING)
#define TOLMBRIDGE_API __attribute__((visibility("default")))
#else
#define TOLMBRIDGE_API
#endif

/* Result of every function but the two text functions. */
typedef int32_t TolmHvResult;

/* Result codes of the library's own; any other non-zero result is the Mf4410Status of the
 * forwarded call, unchanged, and TOLMHVGetError gives its text. */
enum {
	TOLMHV_OK = 0,                      /* success */
	TOLMHV_SYSTEM_NOT_FOUND = 4098,     /* the name is not registered; mf4410lib was not called */
	TOLMHV_INIT_SYSTEM_FAILED = 4100,   /* name registered or too long, or the login failed */
	TOLMHV_DEINIT_SYSTEM_FAILED = 4101, /* the logout returned a negative value; still registered */
	TOLMHV_NOT_SUPPORTED = 4102         /* TOLMHVSetBdParam: board parameters cannot be written */
};

/* Size of a system name with its NUL: a name has at most 79 characters. */
enum { TOLMHV_SYSTEM_NAME_SIZE = 80 };

/*
 * Memory rule: every list that a function hands out (parameter-name cells, name blocks,
 * crate-map lists, the channel-count list) is allocated with malloc and belongs to the caller
 * after a call that returned TOLMHV_OK; the caller releases it with free. A call that fails
 * hands out no list. Texts and arrays passed in stay the caller's; nothing keeps a pointer
 * to them after the call.
 */

/* ---- Releases, texts and systems ---- */

/*
 * Release of this library.
 * Returns the static text "1.0"; the caller must neither change nor free it.
 */
TOLMBRIDGE_API const char *TOLMHVLibSwRel(void);

/*
 * Message text of the last mf4410lib call on a system.
 * systemName: in, NUL-terminated.
 * Returns the text that Mf4410GetError gives for the system's handle, or "System NOT Present"
 * when the name is not registered (also after a failed TOLMHVInitSystem). The text is
 * read-only and stays valid until the next call on that system.
 */
TOLMBRIDGE_API const char *TOLMHVGetError(const char *systemName);

/*
 * Logs a crate in and registers it under a name.
 * systemName: in, NUL-terminated, at most 79 characters, compared byte for byte (case and
 *             blanks count).
 * linkType:   in, 0 selects the connection "TCP/IP", any other value "RS232" (which the
 *             protocol client refuses).
 * address:    in, passed on unchanged; for "TCP/IP" the crate's dotted IPv4 address as text.
 * userName, password: in, NUL-terminated, passed on unchanged; nothing keeps them.
 * Returns TOLMHV_OK, or TOLMHV_INIT_SYSTEM_FAILED when the name is already registered or too
 * long (nothing is logged in then), when the login fails, or when the table cannot take the
 * name (the new session is logged out again).
 */
TOLMBRIDGE_API TolmHvResult TOLMHVInitSystem(const char *systemName, int32_t linkType, const void *address,
                                             const char *userName, const char *password);

/*
 * Logs a system out and forgets its name.
 * systemName: in, NUL-terminated.
 * Returns TOLMHV_SYSTEM_NOT_FOUND; TOLMHV_DEINIT_SYSTEM_FAILED when the logout returned a
 * negative value (the system stays registered); otherwise TOLMHV_OK, also when the logout
 * failed with a positive status (a lost link, a time-out, a refusal of the crate): the name
 * is free again at once, and mf4410lib keeps that old session.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVDeinitSystem(const char *systemName);

/*
 * Every function below takes the registered system name first (in, NUL-terminated), returns
 * TOLMHV_SYSTEM_NOT_FOUND for a name that is not registered without any traffic, and
 * otherwise the Mf4410Status of the mf4410lib function of the same stem, whose arguments
 * follow the name unchanged. As there, a required pointer that is NULL gives
 * MF4410_ERR_OUT_OF_RANGE (10) before anything is sent. A value cell is 4 bytes: a float for a numeric parameter, an
 * int32_t for the other types.
 */

/* ---- Channel names and values ---- */

/*
 * Reads channel names.
 * slot: in. n: in, number of channels. channels: in, n channel numbers.
 * names: out, room for n cells of 12 bytes; cell i receives the name of channels[i] and a NUL.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetChName(const char *systemName, uint16_t slot, uint16_t n, const uint16_t *channels,
                                            char (*names)[12]);

/*
 * Gives channels a new name.
 * slot: in. n: in, number of channels. channels: in, n channel numbers.
 * name: in, NUL-terminated, the one name for all of them.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVSetChName(const char *systemName, uint16_t slot, uint16_t n, const uint16_t *channels,
                                            const char *name);

/*
 * Lists the parameters of a channel.
 * slot, channel: in.
 * paramNameList: out, receives a malloc'ed block of 10-byte cells, one name and its NUL in
 *                each, closed by a cell whose first byte is 0; the caller frees it.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetChParamInfo(const char *systemName, uint16_t slot, uint16_t channel,
                                                 char **paramNameList);

/*
 * Reads one property of a channel parameter ("Type", "Mode", "Minval", "Unit", ...).
 * slot, channel: in. paramName, propName: in, NUL-terminated.
 * value: out, a value cell, or a text buffer for a text property.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetChParamProp(const char *systemName, uint16_t slot, uint16_t channel,
                                                 const char *paramName, const char *propName, void *value);

/*
 * Reads one parameter of several channels.
 * slot: in. paramName: in, NUL-terminated. n: in, number of channels. channels: in, n numbers.
 * values: out, room for n value cells, cell i for channels[i].
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetChParam(const char *systemName, uint16_t slot, const char *paramName, uint16_t n,
                                             const uint16_t *channels, void *values);

/*
 * Writes one value to one parameter of several channels.
 * slot: in. paramName: in, NUL-terminated. n: in, number of channels. channels: in, n numbers.
 * value: in, one value cell for all the channels.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVSetChParam(const char *systemName, uint16_t slot, const char *paramName, uint16_t n,
                                             const uint16_t *channels, const void *value);

/* ---- Boards and crate map ---- */

/*
 * Identity and channel count of the board in one slot.
 * slot: in.
 * nrOfCh: out, the board's channel count from the system composition (0 when the composition
 *         lists no board for that slot); written only when the whole call succeeds.
 * model, description: out, text buffers that hold the longest text of the crate and its NUL.
 * serNum, fwMinor, fwMajor: out, serial number and the two bytes of the firmware release.
 * A failure of the composition read is returned as its status; the identity outputs are then
 * already written.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVTestBdPresence(const char *systemName, uint16_t slot, uint16_t *nrOfCh, char *model,
                                                 char *description, uint16_t *serNum, uint8_t *fwMinor,
                                                 uint8_t *fwMajor);

/*
 * Lists the parameters of a board.
 * slot: in. paramNameList: out, as for TOLMHVGetChParamInfo; the caller frees it.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetBdParamInfo(const char *systemName, uint16_t slot, char **paramNameList);

/*
 * Reads one property of a board parameter.
 * slot: in. paramName, propName: in, NUL-terminated.
 * value: out, a value cell, or a text buffer for a text property.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetBdParamProp(const char *systemName, uint16_t slot, const char *paramName,
                                                 const char *propName, void *value);

/*
 * Reads one parameter of several boards.
 * n: in, number of slots. slots: in, n slot numbers. paramName: in, NUL-terminated.
 * values: out, room for n value cells, cell i for slots[i].
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetBdParam(const char *systemName, uint16_t n, const uint16_t *slots,
                                             const char *paramName, void *values);

/*
 * Writing a board parameter is not offered: the protocol client has no such call.
 * Sends nothing and returns TOLMHV_SYSTEM_NOT_FOUND for an unregistered name, otherwise
 * TOLMHV_NOT_SUPPORTED; a caller treats either as a failure.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVSetBdParam(const char *systemName, uint16_t n, const uint16_t *slots,
                                             const char *paramName, const void *value);

/*
 * The board in every slot, with its channel count.
 * nrOfSlots: out, the crate's slot count S.
 * nrOfChList: out, S channel counts from the system composition (0 for a slot that the
 *             composition lists no board for).
 * models, descriptions: out, S texts with their NUL back to back (a lone NUL for an empty
 *             slot).
 * serNums, fwMinors, fwMajors: out, S entries each, 0 for an empty slot.
 * Memory for the channel-count list that cannot be had gives MF4410_ERR_NO_MEMORY (9).
 * Ownership: after TOLMHV_OK the caller owns all six lists and frees each with free. After
 * any other result but TOLMHV_SYSTEM_NOT_FOUND the five places of the crate-map lists hold
 * NULL and nrOfChList is untouched; nothing needs freeing.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetCrateMap(const char *systemName, uint16_t *nrOfSlots, uint16_t **nrOfChList,
                                              char **models, char **descriptions, uint16_t **serNums,
                                              uint8_t **fwMinors, uint8_t **fwMajors);

/* ---- System properties and commands ---- */

/*
 * Names of the crate's commands.
 * count: out, number of names. names: out, a malloc'ed block of count texts with their NUL,
 * back to back; the caller frees it.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetExecCommList(const char *systemName, uint16_t *count, char **names);

/*
 * Runs a crate command ("Kill", "ClearAlarm").
 * commName: in, NUL-terminated.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVExecComm(const char *systemName, const char *commName);

/*
 * Names of the crate's system properties.
 * count: out, number of names. names: out, a malloc'ed block of count texts with their NUL,
 * back to back; the caller frees it.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetSysPropList(const char *systemName, uint16_t *count, char **names);

/*
 * Access mode and type of a system property.
 * propName: in, NUL-terminated. mode: out (0 read-only, 2 read-write). typeCode: out.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetSysPropInfo(const char *systemName, const char *propName, int32_t *mode,
                                                 int32_t *typeCode);

/*
 * Reads a system property.
 * propName: in, NUL-terminated. value: out, a text buffer for a text property, else a value cell.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVGetSysProp(const char *systemName, const char *propName, void *value);

/*
 * Writes a system property.
 * propName: in, NUL-terminated. value: in, a text for a text property, else a value cell.
 */
TOLMBRIDGE_API TolmHvResult TOLMHVSetSysProp(const char *systemName, const char *propName, const void *value);

#ifdef __cplusplus
}
#endif

#endif /* BRIDGE_INCLUDE_TOLMBRIDGE_H */
