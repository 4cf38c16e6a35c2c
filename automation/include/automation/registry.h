// The registry: a tree of keys under the class root, each key with a default
// value and named values, all of them texts.
//
// The user's registry lives in one file, "$XDG_CONFIG_HOME/automation/classes.reg"
// ("~/.config/automation/classes.reg" when XDG_CONFIG_HOME is unset, empty or
// not an absolute path); the system's in "automation/classes.reg" under each
// folder of $XDG_CONFIG_DIRS (colon-separated, "/etc/xdg" when unset or
// empty; empty and relative entries are ignored). A lookup takes each class
// whole from the first file that names it, the user's before the system's
// in their order: "CLSID\{...}" and "TypeLib\{...}" are one class each, and
// any other key at the top is one (a programmatic id). Changes go to the
// user's file, or to the first system folder's after set_scope(Scope::system),
// which also makes lookups read that file alone.
//
// Each file is the familiar .reg text form, texts kept byte for byte:
//
//   REGEDIT4
//
//   [HKEY_CLASSES_ROOT\CLSID\{4D77E5D3-5896-11D4-BE09-0050DA3660D5}]
//   @="HVPowerSupply Class"
//
//   [HKEY_CLASSES_ROOT\CLSID\{4D77E5D3-5896-11D4-BE09-0050DA3660D5}\InprocServer32]
//   @="/opt/voltaryx/bin/TOLM_Tenvolt.so"
//   "ThreadingModel"="Apartment"
//
// with '\' and '"' inside values written as "\\" and "\"". Each change
// locks the file (through "classes.reg.lock" beside it), reads it, applies
// the change and writes the whole tree to a temporary file beside it which
// then replaces the file (rename), so a crash never leaves it half written.
// A file that cannot be parsed gives REGDB_E_READREGDB to every call, with
// the line at fault in last_error_text(), and is never overwritten.
//
// Key paths are relative to the class root, components separated by '\'
// ("CLSID\{...}\InprocServer32"); key and value names compare without regard
// to ASCII case and keep the case they were created with. The name "" is the
// default value.
#ifndef AUTOMATION_REGISTRY_H
#define AUTOMATION_REGISTRY_H

#include <string>
#include <string_view>
#include <vector>

#include "automation/export.h"
#include "automation/hresult.h"

namespace automation::registry {

enum class Scope { user, system };

// Where changes go from now on in this process (Scope::user at the start).
AUTOMATION_API void set_scope(Scope scope);

// The registry file that changes go to, from the environment at the time of
// the call; "" in the system's scope when $XDG_CONFIG_DIRS holds no absolute
// path.
AUTOMATION_API std::string file_path();
// The user's registry file.
AUTOMATION_API std::string user_file_path();
// The system's registry files, in the order lookups read them.
AUTOMATION_API std::vector<std::string> system_file_paths();

// Creates the key and any missing parents; S_OK when it exists already.
// E_INVALIDARG for an empty path or an empty component.
AUTOMATION_API HRESULT create_key(std::string_view path);
// S_OK when the key exists, REGDB_E_KEYMISSING when not.
AUTOMATION_API HRESULT open_key(std::string_view path);
// Deletes the key with everything below it; REGDB_E_KEYMISSING when absent.
AUTOMATION_API HRESULT delete_tree(std::string_view path);
// Sets a value, creating the key as create_key does. Values hold no NUL and
// no line break (E_INVALIDARG).
AUTOMATION_API HRESULT set_value(std::string_view key, std::string_view name, std::string_view data);
// Reads a value; REGDB_E_KEYMISSING when the key or the value is absent.
AUTOMATION_API HRESULT query_value(std::string_view key, std::string_view name, std::string *data);
// Removes one value; REGDB_E_KEYMISSING when absent.
AUTOMATION_API HRESULT delete_value(std::string_view key, std::string_view name);
// The names of the direct subkeys, in creation order.
AUTOMATION_API HRESULT subkeys(std::string_view key, std::vector<std::string> *names);
// The names of the values of a key ("" for the default value), in creation order.
AUTOMATION_API HRESULT value_names(std::string_view key, std::vector<std::string> *names);

} // namespace automation::registry

#endif
