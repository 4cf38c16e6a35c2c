// The exported prototypes, checked at compile time against their published form.
#include <gtest/gtest.h>

#include <type_traits>

#include "mf4410lib.h"

namespace {

// True only when the two types are identical. A changed parameter, const qualifier or return type
// of any exported function therefore breaks the build, not a test run.
template <class Expected, class Actual>
constexpr bool kSame = std::is_same_v<Expected, Actual>;

// Login takes four C strings (transport, address, user, password, as the session tests pass them)
// and returns a handle.
static_assert(kSame<Mf4410Handle (*)(const char *, const char *, const char *, const char *), decltype(&Mf4410Login)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle), decltype(&Mf4410Logout)>);
static_assert(kSame<const char *(*)(Mf4410Handle), decltype(&Mf4410GetError)>);
// This message takes no handle, since it must exist even when no login succeeded.
static_assert(kSame<const char *(*)(), decltype(&Mf4410LogInOutErr)>);
static_assert(kSame<Mf4410Status (*)(char *), decltype(&Mf4410LibSwRel)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle), decltype(&Mf4410GetSysInfo)>);
// The list getters fill a char** with a list the caller later releases with free, as the parameter
// tests do.
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, char **), decltype(&Mf4410GetChParamInfo)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, char **), decltype(&Mf4410GetBdParamInfo)>);
// Property values go through void*, because their size depends on the property: 2 or 4 bytes, or a
// state text.
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, const char *, const char *, void *),
                    decltype(&Mf4410GetChParamProp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, const char *, const char *, void *),
                    decltype(&Mf4410GetBdParamProp)>);
// Channel names are written into an array of 12-character fields, one per channel in the list.
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, const uint16_t *, char (*)[12]),
                    decltype(&Mf4410GetChName)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, const uint16_t *, const char *),
                    decltype(&Mf4410SetChName)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, const char *, uint16_t, const uint16_t *, void *),
                    decltype(&Mf4410GetChParam)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, const char *, uint16_t, const uint16_t *, const void *),
                    decltype(&Mf4410SetChParam)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, char *, char *, uint16_t *, uint8_t *, uint8_t *),
                    decltype(&Mf4410TestBdPresence)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, const uint16_t *, const char *, void *),
                    decltype(&Mf4410GetBdParam)>);
// The crate map gives a count and five lists, each returned through a pointer to a pointer.
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t *, char **, char **, uint16_t **, uint8_t **, uint8_t **),
                    decltype(&Mf4410GetCrateMap)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint8_t *, uint16_t **, uint32_t **), decltype(&Mf4410GetSysComp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t *, char **), decltype(&Mf4410GetSysPropList)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t *, char **), decltype(&Mf4410GetExecCommList)>);
static_assert(
    kSame<Mf4410Status (*)(Mf4410Handle, const char *, int32_t *, int32_t *), decltype(&Mf4410GetSysPropInfo)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, const char *, void *), decltype(&Mf4410GetSysProp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, const char *, const void *), decltype(&Mf4410SetSysProp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, const char *), decltype(&Mf4410ExecComm)>);
// Group calls pass channel lists as arrays of uint32_t.
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t *, uint32_t **), decltype(&Mf4410GetGrpComp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, const uint32_t *), decltype(&Mf4410AddChToGrp)>);
static_assert(kSame<Mf4410Status (*)(Mf4410Handle, uint16_t, uint16_t, const uint32_t *), decltype(&Mf4410RemChToGrp)>);

} // namespace
