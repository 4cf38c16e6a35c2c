// Crate descriptions in JSON files.
//
// A file holds an object with "mainframe" (optional, the system properties by
// the member names of Mainframe, "fans" as [{"state":1,"speed_rpm":2500}] and
// "groups" as {"1":[65537,2]}), "slot_count" (optional, default 16) and
// "boards": a list of {"slot": N, "model": "R4810", ...}. A board that gives no
// "channels" is the family board of its model (make_board), with "description",
// "serial" and "firmware" taken from the file where given, and "values" setting
// channel parameters in their units: {"3": {"V0Set": 1500, "Pw": 1}} gives
// channel 3 a set voltage of 1500 V and switches it on. A board with
// "channels" is described completely:
//   {"slot":0, "model":"X1", "description":"...", "serial":1, "firmware":258,
//    "parameters":[PARAM...], "channels":[{"name":"CH0", "load_ohms":1e9,
//    "parameters":[PARAM...]}]}
// where PARAM is {"name":"V0Set", "type":0, "writable":true, "signed":false,
// "min":0, "max":30000, "divide":1, "scale":10, "unit":2, "exponent":0,
// "on":"On", "off":"Off", "value":0} (all but "name" optional; "value" in raw
// crate units).
//
// A key that the format does not know, a value of the wrong kind, a number out
// of range, a "min" above its "max" and a parameter's "value" outside its
// range (min to max; 0 or 1 for a switch, type 1; any 32-bit word for a
// status, types 2 and 3) are refused, with the path of the key in the reason:
// "crate file: boards[1].channels[0].parameters[2].min: ...". So is what the
// crate's replies cannot carry: a text with a NUL, or longer than the field
// it travels in (a parameter name 9 characters, a state text 8, a channel
// name 255, a model code and a description 63 and without ':', the system
// properties 79, "model_name,symbolic_name" too, with no ',' in either); an
// "exponent" outside -24 to 24; a list of more than 65535 (a group of more
// than 4096 members); a negative "load_ohms"; a number beyond a double, such
// as 1e400, with its line and column as well. Text that is not JSON is
// refused with the line and column where the parser stopped:
// "crate file: not JSON at line 2, column 20: syntax error ...".
// The sample tools/cratesim/crates/example.json holds one board of each family.
#ifndef CRATESIM_CRATE_FILE_HPP
#define CRATESIM_CRATE_FILE_HPP

#include <string>

#include "cratesim/model.hpp"

namespace cratesim {

// Parses a crate description. Throws std::runtime_error with the reason for
// text that is not such a description.
Crate parse_crate(const std::string &json_text);

// Reads and parses the file at `path`, a regular file of at most 4 MiB (a
// larger one, a FIFO or a device is refused unread); throws
// std::runtime_error on failure.
Crate load_crate_file(const std::string &path);

} // namespace cratesim

#endif
