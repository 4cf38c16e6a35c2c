// The type library TOLM_TENVOLTLib that the module holds as its resource 1.
#ifndef CONTROL_SRC_TYPE_LIBRARY_H
#define CONTROL_SRC_TYPE_LIBRARY_H

#include <automation/typelib.h>

namespace tenvolt {

// The description of the library: the four enumerations, the class
// HVPowerSupply and the dual interface IHVPowerSupply with its 22 members
// in slot order, each bound to the function that implements it.
const automation::TypeLibDesc &type_library();

} // namespace tenvolt

#endif
