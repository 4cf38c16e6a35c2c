// The module's registration script and a reader for its text form.
//
// The script describes keys under the class root as a tree:
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove {guid} = s 'Name'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// A key is a bare word or a quoted text ('' stands for one quote), with an
// optional default value "= s 'text'" and an optional block of subkeys and
// named values ("val Name = s 'text'"). "ForceRemove" deletes the key with
// everything below it before it is written; "NoRemove" keeps the key at
// unregistration (only its subkeys are removed). %MODULE% is replaced by the
// module's full path before the text is read.
#ifndef CONTROL_SRC_REGISTRY_SCRIPT_H
#define CONTROL_SRC_REGISTRY_SCRIPT_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tenvolt {

struct ScriptValue {
	std::string name;
	std::string text;
};

struct ScriptKey {
	std::string name;
	bool force_remove = false;
	bool no_remove = false;
	std::optional<std::string> default_value;
	std::vector<ScriptValue> values;
	std::vector<ScriptKey> subkeys;
};

// The keys of the class root, as the script text of the module holds them.
// Returns nullopt (and the reason in `error`) when the text is malformed.
std::optional<std::vector<ScriptKey>> parse_registry_script(std::string_view text, std::string &error);

// Every occurrence of `placeholder` in `text` replaced by `replacement`.
std::string replace_all(std::string_view text, std::string_view placeholder, std::string_view replacement);

// The registration script of HVPowerSupply (module data, resource 103 of
// type "REGISTRY"), with the placeholder %MODULE% for the module's path.
std::string_view hvpowersupply_registry_script();

} // namespace tenvolt

#endif
