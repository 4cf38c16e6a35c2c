/*
 * mf4410lib: client library of the high-voltage crate protocol.
 *
 * A caller logs in to a crate with Mf4410Login, which returns a handle, and
 * names the crate by that handle in every other call.  Each call makes (at
 * most) a few request/reply exchanges on the session's TCP connection to the
 * crate (port 2527) and returns a status; the text that goes with the status is
 * fetched with Mf4410GetError.
 *
 * Threads: the library keeps process-wide state (its session table, handle
 * counter and login text) and takes no lock: make one call at a time.
 *
 * Time limits: connecting waits at most MF4410_CONNECT_TIMEOUT_S seconds.  Each
 * reply must start within MF4410_REPLY_TIMEOUT_S seconds of its request, and
 * once its first byte has arrived the rest of it (length and payload) must
 * arrive within a further MF4410_REPLY_TIMEOUT_S seconds; otherwise the call
 * fails with MF4410_ERR_TIMEOUT and the session stays logged in.  After such a
 * time-out the next call on the session first drops whatever the crate has sent
 * in the meantime and accepts only a reply that echoes its own command and
 * session key, so a late answer is never taken for the answer of a later call.
 *
 * Memory rule: every list that a function hands out (parameter-name cells,
 * name blocks, crate-map lists, composition and group arrays) is allocated with
 * malloc() and belongs to the caller after the call returned MF4410_OK (and, for
 * Mf4410GetCrateMap, also when only its closing cache refresh failed); the
 * caller releases it with free().  A failed call hands out no list.
 *
 * Null pointers: a required pointer argument that is NULL makes the call return
 * MF4410_ERR_OUT_OF_RANGE ("Value out of range") before anything is sent; for
 * Mf4410Login the result is then -1 with that text in Mf4410LogInOutErr().
 *
 * Replies that do not hold what their command needs (shorter than the echo and
 * status, or a data part too short for its decoding, or counts and indices that
 * do not fit the reply) are refused with MF4410_ERR_RECEIVE and the text
 * "Malformed reply from server"; nothing outside the reply is read, and the
 * session stays usable.
 *
 * Faults of the library itself: MF4410_ERR_NO_MEMORY means that memory could
 * not be had, nothing else.  A fault in the library's own code is reported as
 * MF4410_ERR_COMMAND_UNAVAILABLE with the text "Internal library error".
 */
#ifndef MF4410_PROTOCOL_INCLUDE_MF4410LIB_H
#define MF4410_PROTOCOL_INCLUDE_MF4410LIB_H

#include <stdint.h>

#if defined(MF4410_BUILDING_LIBRARY)
#define MF4410_EXPORT __attribute__((visibility("default")))
#else
#define MF4410_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t Mf4410Status; /* 0 success; see the status table */
typedef int32_t Mf4410Handle; /* SystemHandle: >= 0, -1 on a failed login */

/*
 * Status codes.  Any value not in this table is the crate's own 16-bit status,
 * sign-extended, with the crate's message; a crate status may share its number
 * with a library code, and only the message text tells them apart.
 */
enum {
	MF4410_OK = 0,                        /* success: "ok" or the crate's message */
	MF4410_ERR_CONNECT = 1,               /* socket or connection failed, or no connection within 5 s */
	MF4410_ERR_SEND = 2,                  /* sending the request failed */
	MF4410_ERR_RECEIVE = 3,               /* receiving the reply failed, or the reply is malformed */
	MF4410_ERR_TIMEOUT = 4,               /* "Timeout from server": the reply did not come in time */
	MF4410_ERR_SERVER_DOWN = 5,           /* "QDX server down": the crate closed the connection */
	MF4410_ERR_NO_SYSTEM = 6,             /* the handle names no session; no text is stored */
	MF4410_ERR_NO_SLOT = 7,               /* "Slot NOT Present" in the configuration cache */
	MF4410_ERR_LINK_TYPE = 8,             /* the connection type is not "TCP/IP" */
	MF4410_ERR_NO_MEMORY = 9,             /* no memory for the exchange, or the cache was lost */
	MF4410_ERR_OUT_OF_RANGE = 10,         /* "Value out of range": channel number, name length, null pointer */
	MF4410_ERR_COMMAND_UNAVAILABLE = 11,  /* "Execute command not yet avalaible" */
	MF4410_ERR_PROPERTY_UNAVAILABLE = 12, /* "Property yet not avalaible" */
	/* 13 is not used */
	MF4410_ERR_PROPERTY_NOT_FOUND = 14,   /* "Property not found" */
	MF4410_ERR_COMMAND_NOT_FOUND = 15,    /* "Execute command not found" */
	MF4410_ERR_NOT_A_PROPERTY = 16,       /* "No System Property": the name is a command */
	MF4410_ERR_NO_GET = 17,               /* "No Get Property": the property cannot be read */
	MF4410_ERR_NO_SET = 18,               /* "No Set Property": the property cannot be written */
	MF4410_ERR_NOT_A_COMMAND = 19,        /* "No Execute Command": the name is a property */
	MF4410_ERR_CONFIG_CHANGED = 20,       /* "System configuration is change": refresh the cache */
	MF4410_ERR_PARAM_PROP_NOT_FOUND = 21, /* "Param Property Not Found" */
	MF4410_ERR_PARAM_NOT_FOUND = 22       /* "Param Not Found" in the slot's or channel's list */
};

/* Sizes of the library's fixed texts and cells, in bytes including the NUL. */
enum {
	MF4410_MESSAGE_SIZE = 258,      /* session message: at most 257 characters */
	MF4410_LOGINOUT_MSG_SIZE = 64,  /* Mf4410LogInOutErr text: at most 63 characters */
	MF4410_RELEASE_SIZE = 5,        /* Mf4410LibSwRel: "1.00" */
	MF4410_PARAM_NAME_CELL = 10,    /* one cell of a parameter-name list */
	MF4410_CHANNEL_NAME_CELL = 12,  /* one cell of Mf4410GetChName */
	MF4410_STATE_TEXT_SIZE = 9,     /* "Onstate" / "Offstate": 8 characters */
	MF4410_BOARD_TEXT_SIZE = 64,    /* Mf4410TestBdPresence model and description: 63 characters */
	MF4410_SYSPROP_TEXT_SIZE = 2048 /* value of a text system property: at most 2047 characters */
};

/* Limits of the link. */
enum {
	MF4410_PORT = 2527,                       /* the crate's TCP port */
	MF4410_CONNECT_TIMEOUT_S = 5,             /* wait for the connection */
	MF4410_REPLY_TIMEOUT_S = 20,              /* wait for a reply to start, and again for its rest */
	MF4410_MAX_REPLY_BYTES = 16 * 1024 * 1024 /* a longer reply is refused with MF4410_ERR_NO_MEMORY */
};

/* ---- session ---------------------------------------------------------- */

/*
 * Opens a session with a crate: connects, logs in, and builds the session's
 * configuration cache from a GETSYSINFO exchange.
 *
 * connType  in: "TCP/IP" (exactly; anything else is refused at once).
 * address   in: the crate's IPv4 address as dotted decimal text.
 * userName  in: user name, sent as given.
 * password  in: password, sent as given; used only to build the login request,
 *           whose buffer is wiped once sent.  The library keeps no copy.
 *
 * Returns the new handle (0, 1, 2 ... in the order of successful logins, never
 * reused), or -1 on any failure.  Either way Mf4410LogInOutErr() tells the
 * result ("ok" on success).  Blocks at most 5 s for the connection and 20 s
 * for the start of each of its two replies.
 */
MF4410_EXPORT Mf4410Handle Mf4410Login(const char *connType, const char *address, const char *userName,
                                       const char *password);

/*
 * Ends a session with a LOGOUT exchange.  Only a reply with status 0 removes
 * the session (closing its link and releasing its cache); any failure or
 * refusal leaves it logged in.  Mf4410LogInOutErr() then holds the session's
 * message (or "System NOT Present" for an unknown handle).  When the logout
 * fails because the link is lost (the crate closed it, did not answer in time
 * or cut its reply short), the session keeps only its handle and that text:
 * its link is closed and its cache released, and every later call on the
 * handle that needs the crate or the cache fails at once with MF4410_ERR_SEND.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, a transport code, or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410Logout(Mf4410Handle h);

/*
 * Returns the message of the last call on the session: "ok", the crate's
 * message, or the library's text for its status.  For a handle that names no
 * session: "System NOT Present".  The text belongs to the library and stays
 * valid until the next call on that session or until the session ends.
 */
MF4410_EXPORT const char *Mf4410GetError(Mf4410Handle h);

/*
 * Returns the result text of the last Mf4410Login or Mf4410Logout (at most 63
 * characters).  The text belongs to the library and stays valid until the next
 * login or logout.
 */
MF4410_EXPORT const char *Mf4410LogInOutErr(void);

/*
 * Writes the library's release text "1.00" and its NUL.
 *
 * release  out: room for MF4410_RELEASE_SIZE (5) bytes.
 *
 * Returns 0 (MF4410_ERR_OUT_OF_RANGE for a NULL buffer).  Needs no session.
 */
MF4410_EXPORT Mf4410Status Mf4410LibSwRel(char *release); /* >= 5 bytes */

/*
 * Rebuilds the session's configuration cache (parameter descriptors, slots,
 * channels) with a GETSYSINFO exchange.  A transport failure, a crate status
 * or a malformed reply keeps the old cache.  If memory for the new cache cannot
 * be had, the session is left without a cache; every call that needs the cache
 * then returns MF4410_ERR_NO_MEMORY with "User Memory not sufficient:Please
 * MAKE LOGOUT" until the cache is rebuilt.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, a transport code, MF4410_ERR_NO_MEMORY, or
 * the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410GetSysInfo(Mf4410Handle h);

/* ---- parameter information and properties (no traffic) ---------------- */

/*
 * Lists the parameters of one channel, answered from the configuration cache
 * without any exchange.
 *
 * slot           in: slot number.
 * channel        in: channel number, below the slot's channel count.
 * paramNameList  out: receives a new list of MF4410_PARAM_NAME_CELL (10-byte)
 *                cells, one per parameter in the crate's order, each holding
 *                the name and a NUL, then one end cell whose first byte is 0
 *                (n names take n + 1 cells).
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_NO_SLOT (slot not in the cache),
 * MF4410_ERR_OUT_OF_RANGE (channel number, NULL pointer) or
 * MF4410_ERR_NO_MEMORY (the session has lost its cache).  On success the
 * session's message is left as the last exchange set it.  The list belongs to
 * the caller after a result of 0 (release it with free()); on failure
 * *paramNameList is not touched.
 */
MF4410_EXPORT Mf4410Status Mf4410GetChParamInfo(Mf4410Handle h, uint16_t slot, uint16_t channel,
                                                char **paramNameList); /* 10-byte cells */

/*
 * Lists the board parameters of one slot, from the cache as
 * Mf4410GetChParamInfo does for a channel.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_NO_SLOT, MF4410_ERR_OUT_OF_RANGE
 * (NULL pointer) or MF4410_ERR_NO_MEMORY; the list is the caller's on 0.
 */
MF4410_EXPORT Mf4410Status Mf4410GetBdParamInfo(Mf4410Handle h, uint16_t slot, char **paramNameList);

/*
 * Reads one property of one channel parameter from the cache, without any
 * exchange.
 *
 * slot, channel  in: the channel; the channel number must be below the slot's
 *                channel count.
 * paramName      in: parameter name, exactly as the crate spells it
 *                (case-sensitive).
 * propName       in: one of (case-sensitive), with what `value` receives:
 *                "Type"     int32_t: 0 numeric, 1 on/off, 2 channel status,
 *                           3 board status
 *                "Mode"     int32_t: 2 read-write, 0 read-only
 *                "Sign"     int32_t: 1 signed, 0 unsigned
 *                "Minval", "Maxval"  float: the limit, scaled like a value
 *                "Unit"     uint16_t: the unit code
 *                "Exp"      int16_t: the decimal exponent of the unit
 *                "Onstate", "Offstate"  the state text and a NUL: room for
 *                           MF4410_STATE_TEXT_SIZE (9) bytes
 *                A field that the parameter's type does not carry (the limits
 *                of an on/off parameter, the state texts of a numeric one)
 *                reads as 0 or as an empty text.
 * value          out: room for the property's value; only its bytes are written.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_NO_SLOT, MF4410_ERR_OUT_OF_RANGE
 * (channel number, NULL pointer), MF4410_ERR_PARAM_NOT_FOUND (not in the
 * channel's list), MF4410_ERR_PARAM_PROP_NOT_FOUND (no such property name) or
 * MF4410_ERR_NO_MEMORY (cache lost).  On success the session's message is left
 * as it was; on failure `value` is not touched.
 */
MF4410_EXPORT Mf4410Status Mf4410GetChParamProp(Mf4410Handle h, uint16_t slot, uint16_t channel, const char *paramName,
                                                const char *propName, void *value);

/*
 * Reads one property of one board parameter of a slot, as
 * Mf4410GetChParamProp does for a channel parameter.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_NO_SLOT, MF4410_ERR_OUT_OF_RANGE
 * (NULL pointer), MF4410_ERR_PARAM_NOT_FOUND, MF4410_ERR_PARAM_PROP_NOT_FOUND
 * or MF4410_ERR_NO_MEMORY.
 */
MF4410_EXPORT Mf4410Status Mf4410GetBdParamProp(Mf4410Handle h, uint16_t slot, const char *paramName,
                                                const char *propName, void *value);

/* ---- channel names and values ------------------------------------------ */

/*
 * Reads the names of channels of one slot with one GETCHNAME exchange; the
 * crate alone decides which slots and channels exist.
 *
 * slot      in: slot number.
 * n         in: number of channels.
 * channels  in: n channel numbers, in any order (may be NULL when n is 0).
 * names     out: room for n cells of MF4410_CHANNEL_NAME_CELL (12) bytes; cell
 *           i receives the name of channels[i] and a NUL.  A name longer than
 *           11 characters is cut to its first 11.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (NULL pointer), a
 * transport code, or the crate's status.  On failure no cell is written.
 */
MF4410_EXPORT Mf4410Status Mf4410GetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           char (*names)[12]);

/*
 * Gives one name to channels of one slot with one SETCHNAME exchange.
 *
 * slot      in: slot number.
 * n         in: number of channels.
 * channels  in: n channel numbers (may be NULL when n is 0).
 * name      in: the name, at most 255 characters; a longer one is refused
 *           with MF4410_ERR_OUT_OF_RANGE before anything is sent.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE, a transport code,
 * or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410SetChName(Mf4410Handle h, uint16_t slot, uint16_t n, const uint16_t *channels,
                                           const char *name);

/*
 * Reads one parameter of channels of one slot with one GETCHPARAM exchange,
 * then checks slot, channels and parameter against the configuration cache.
 *
 * slot       in: slot number.
 * paramName  in: parameter name (case-sensitive).
 * n          in: number of channels.
 * channels   in: n channel numbers, in any order (may be NULL when n is 0).
 * values     out: room for n 4-byte cells; cell i receives the value of
 *            channels[i]: a float scaled by the parameter's descriptor for a
 *            numeric parameter, the raw int32_t word for an on/off parameter
 *            and a channel status word; a cell of any other type is left as
 *            it was.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (NULL pointer),
 * MF4410_ERR_CONFIG_CHANGED when the cache does not know the slot, a channel
 * or the parameter (the cells of earlier channels are then written; refresh
 * the cache, for example with Mf4410GetCrateMap, and try again),
 * MF4410_ERR_NO_MEMORY (cache lost), a transport code, or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410GetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, void *values);

/*
 * Writes one value to one parameter of channels of one slot.  The channels
 * are grouped by the parameter descriptor that the cache gives each of them,
 * and each group is one SETCHPARAM exchange with the value converted by that
 * group's descriptor; groups go out in the order of their first channel, the
 * channels of a group in the caller's order.  Every channel is checked before
 * the first request goes out.
 *
 * slot       in: slot number.
 * paramName  in: parameter name (case-sensitive).
 * n          in: number of channels; 0 sends nothing and returns 0 (once the
 *            slot is found in the cache), leaving the session's message as it was.
 * channels   in: n channel numbers (may be NULL when n is 0).
 * value      in: one 4-byte cell for all the channels: a float for a numeric
 *            parameter (multiplied or divided by its scale, 0.5 added, then
 *            truncated toward zero), the raw int32_t word for any other type.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (a channel at or
 * above the slot's channel count, NULL pointer; nothing sent),
 * MF4410_ERR_CONFIG_CHANGED (slot or parameter not in the cache; nothing sent),
 * MF4410_ERR_NO_MEMORY (cache lost), a transport code, or the crate's status;
 * groups sent before a failing one stay applied.
 */
MF4410_EXPORT Mf4410Status Mf4410SetChParam(Mf4410Handle h, uint16_t slot, const char *paramName, uint16_t n,
                                            const uint16_t *channels, const void *value);

/* ---- board values, crate map and composition ---------------------------- */

/*
 * Rebuilds the configuration cache (a GETSYSINFO exchange), then reads the
 * identity of the board in one slot with a TSTBDPRES exchange.
 *
 * slot         in: slot number.
 * model        out: room for MF4410_BOARD_TEXT_SIZE (64) bytes: the model
 *              text and a NUL, cut to 63 characters.
 * description  out: room for MF4410_BOARD_TEXT_SIZE (64) bytes: the
 *              description and a NUL, cut to 63 characters.
 * serNum       out: serial number.
 * fwMinor      out: firmware release, minor (low byte of the firmware word).
 * fwMajor      out: firmware release, major (high byte).
 * For an empty slot the outputs hold what the crate's reply carries.
 *
 * Returns the status of the cache refresh when it fails (MF4410_ERR_NO_SYSTEM
 * for an unknown handle, before any exchange); else 0, MF4410_ERR_OUT_OF_RANGE
 * (NULL pointer), a transport code or the crate's status.  On failure the
 * outputs are not touched.
 */
MF4410_EXPORT Mf4410Status Mf4410TestBdPresence(Mf4410Handle h, uint16_t slot, char *model, char *description,
                                                uint16_t *serNum, uint8_t *fwMinor, uint8_t *fwMajor);

/*
 * Reads one board parameter of several slots with one GETBDPARAM exchange,
 * then checks slots and parameter against the configuration cache.
 *
 * n          in: number of slots.
 * slots      in: n slot numbers, in any order (may be NULL when n is 0).
 * paramName  in: parameter name (case-sensitive).
 * values     out: room for n 4-byte cells; cell i receives the value of
 *            slots[i]: a float for a numeric parameter, the raw int32_t word
 *            for an on/off parameter and a board status word; a cell of any
 *            other type is left as it was.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (NULL pointer),
 * MF4410_ERR_CONFIG_CHANGED when the cache does not know a slot or its
 * parameter (cells of earlier slots are then written), MF4410_ERR_NO_MEMORY
 * (cache lost), a transport code, or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410GetBdParam(Mf4410Handle h, uint16_t n, const uint16_t *slots, const char *paramName,
                                            void *values);

/*
 * Reads the identity of the board in every slot with a GETCRATEMAP exchange,
 * hands the five lists over, then rebuilds the configuration cache with a
 * GETSYSINFO exchange.
 *
 * nrOfSlots     out: the crate's slot count S.
 * models        out: receives a new block of S texts, each with its NUL, back
 *               to back (an empty slot gives a lone NUL); NULL when S is 0.
 * descriptions  out: the same for the board descriptions.
 * serNums       out: receives a new array of S serial numbers (0 for an empty slot).
 * fwMinors      out: receives a new array of S firmware minor bytes.
 * fwMajors      out: receives a new array of S firmware major bytes.
 *
 * Returns the status of the closing cache refresh, or, when the GETCRATEMAP
 * exchange itself fails, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (NULL
 * pointer), a transport code or the crate's status.  The five lists belong to
 * the caller (release each with free()) once the GETCRATEMAP exchange has
 * succeeded, also when only the refresh failed; otherwise nothing is written.
 */
MF4410_EXPORT Mf4410Status Mf4410GetCrateMap(Mf4410Handle h, uint16_t *nrOfSlots, char **models, char **descriptions,
                                             uint16_t **serNums, uint8_t **fwMinors, uint8_t **fwMajors);

/*
 * Reads the system composition with one GETSYSCOMP exchange.
 *
 * nrOfCrates  out: crate count C.
 * crateWords  out: receives a new array of C 16-bit words; the low byte of
 *             word i is crate i's number of boards.
 * boardWords  out: receives a new array of one 32-bit word per board of all
 *             the crates together (the sum of the low bytes); the low 16 bits
 *             of a board word are the board's channel count.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_OUT_OF_RANGE (NULL pointer), a
 * transport code or the crate's status.  The arrays belong to the caller
 * after a result of 0 (release each with free()).
 */
MF4410_EXPORT Mf4410Status Mf4410GetSysComp(Mf4410Handle h, uint8_t *nrOfCrates, uint16_t **crateWords,
                                            uint32_t **boardWords);

/* ---- system properties and commands ------------------------------------- */

/*
 * The crate's own properties and commands, named (case-sensitive) by these
 * texts, in this order:
 *
 *   property      mode  type  value
 *   Sessions       0     0    text: one line "field:field:field:text\n" per active session
 *   ModelName      0     0    text: the crate's model
 *   SwRelease      0     0    text: the crate's firmware release
 *   GenSignCfg     2     2    16-bit integer (the crate keeps one signed byte)
 *   FrontPanIn     0     2    16-bit integer: front-panel inputs
 *   FrontPanOut    0     2    16-bit integer: front-panel outputs
 *   ResFlagCfg     2     2    16-bit integer (the crate keeps one signed byte)
 *   ResFlag        0     2    not yet available
 *   HvPwSM         0     0    text "a:b:c:d:e": power-supply state, five signed numbers
 *   FanStat        0     0    text "state:speed" per fan, joined by ":"
 *   ClkFreq        0     4    16-bit integer from one signed byte
 *   HVClkConf      0     0    text "a:b": clock configuration, two signed numbers
 *   IPAddr         2     0    text: dotted IPv4 address
 *   IPNetMsk       2     0    text: dotted IPv4 net mask
 *   IPGw           2     0    text: dotted IPv4 gateway
 *   RS232Par       2     0    text: serial-line settings
 *   KbusCrNum      2     2    16-bit integer: the crate's bus number
 *   SymbolicName   2     0    text: the crate's own name (blanks allowed)
 *
 *   command: Kill (all channels off), ClearAlarm; EnMsg, DisMsg, Format and
 *   RS232CmdOff are not yet available.
 *
 * Mode: 0 read-only, 2 read-write.  Type code: 0 text, 2 16-bit integer,
 * 4 16-bit integer widened from one signed byte (1 32-bit float, 3 and 5
 * 32-bit integers and 6 a 32-bit boolean are not used).
 *
 * Value storage (the `value` argument): an int16_t for an integer property; a
 * text buffer of MF4410_SYSPROP_TEXT_SIZE (2048) bytes for a text property.
 * A longer text from the crate is cut to 2047 characters; ModelName and
 * SymbolicName together are read from at most 79 characters.
 */

/*
 * Lists the names of the system properties (all 18 of the table above, the
 * unavailable ResFlag included) in table order.  Sends nothing.
 *
 * count  out: number of names.
 * names  out: receives one block of `count` NUL-terminated names, back to
 *        back; the caller releases it with free().
 *
 * Returns 0 or MF4410_ERR_NO_SYSTEM.  The session's message stays as it was.
 */
MF4410_EXPORT Mf4410Status Mf4410GetSysPropList(Mf4410Handle h, uint16_t *count, char **names);

/*
 * Lists the names of the crate's commands (all 6, the unavailable ones
 * included) in table order, as Mf4410GetSysPropList does.  Sends nothing.
 */
MF4410_EXPORT Mf4410Status Mf4410GetExecCommList(Mf4410Handle h, uint16_t *count, char **names);

/*
 * Describes a system property from the table above.  Sends nothing and does
 * not check that the property is available.
 *
 * propName  in: property name.
 * mode      out: 0 read-only, 2 read-write.
 * typeCode  out: 0 text, 2 16-bit integer, 4 16-bit integer from one byte.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_PROPERTY_NOT_FOUND, or
 * MF4410_ERR_NOT_A_PROPERTY for a command name.  The session's message stays
 * as it was on success.
 */
MF4410_EXPORT Mf4410Status Mf4410GetSysPropInfo(Mf4410Handle h, const char *propName, int32_t *mode, int32_t *typeCode);

/*
 * Reads a system property from the crate with one exchange.
 *
 * propName  in: property name.
 * value     out: an int16_t for an integer property, or room for
 *           MF4410_SYSPROP_TEXT_SIZE (2048) bytes for a text property; the
 *           text always ends with a NUL.  Written only on success.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_PROPERTY_NOT_FOUND,
 * MF4410_ERR_NO_GET (a command), MF4410_ERR_PROPERTY_UNAVAILABLE, a transport
 * code, or the crate's status.  Every refusal comes before any traffic.
 */
MF4410_EXPORT Mf4410Status Mf4410GetSysProp(Mf4410Handle h, const char *propName, void *value);

/*
 * Writes a read-write system property with one exchange.
 *
 * propName  in: property name.
 * value     in: an int16_t for an integer property, or a NUL-terminated text
 *           of at most 2047 characters (sent without its NUL); a text with no
 *           NUL within MF4410_SYSPROP_TEXT_SIZE bytes is refused with
 *           MF4410_ERR_OUT_OF_RANGE.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_PROPERTY_NOT_FOUND,
 * MF4410_ERR_NO_SET (read-only or a command), MF4410_ERR_PROPERTY_UNAVAILABLE,
 * MF4410_ERR_OUT_OF_RANGE, a transport code, or the crate's status.  Every
 * refusal comes before any traffic.
 */
MF4410_EXPORT Mf4410Status Mf4410SetSysProp(Mf4410Handle h, const char *propName, const void *value);

/*
 * Runs a crate command.  Kill and ClearAlarm each make two exchanges in a row
 * (KILL_1 then KILL_2, CLRALARM_1 then CLRALARM_2); the second is sent only
 * when the first returned 0.
 *
 * commName  in: command name.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, MF4410_ERR_COMMAND_NOT_FOUND,
 * MF4410_ERR_NOT_A_COMMAND (a property), MF4410_ERR_COMMAND_UNAVAILABLE, or the
 * transport code or crate status of the exchange that failed.  Every refusal
 * comes before any traffic.
 */
MF4410_EXPORT Mf4410Status Mf4410ExecComm(Mf4410Handle h, const char *commName);

/* ---- channel groups ------------------------------------------------------ */

/*
 * Channel groups are kept by the crate, numbered by 16-bit group numbers, with
 * 32-bit member words that the library passes through without reading them.
 * None of these calls needs the configuration cache.
 */

/*
 * Reads a group's members with one GETGRPCOMP exchange.
 *
 * group    in: group number.
 * count    out: number of members; written only on success.
 * members  out: receives an array of `count` member words (a valid pointer
 *          also for an empty group); the caller releases it with free().  A
 *          failed call hands out no array.
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, a transport code, or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410GetGrpComp(Mf4410Handle h, uint16_t group, uint16_t *count, uint32_t **members);

/*
 * Adds members to a group with one ADDCHTOGRP exchange.
 *
 * group    in: group number.
 * n        in: number of member words.
 * members  in: n member words, sent in the caller's order (may be NULL when
 *          n is 0).
 *
 * Returns 0, MF4410_ERR_NO_SYSTEM, a transport code, or the crate's status.
 */
MF4410_EXPORT Mf4410Status Mf4410AddChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members);

/*
 * Removes members from a group with one REMCHFROMGRP exchange; arguments and
 * result as for Mf4410AddChToGrp.
 */
MF4410_EXPORT Mf4410Status Mf4410RemChToGrp(Mf4410Handle h, uint16_t group, uint16_t n, const uint32_t *members);

#ifdef __cplusplus
}
#endif

#endif /* MF4410_PROTOCOL_INCLUDE_MF4410LIB_H */
