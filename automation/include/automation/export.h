// Export attributes of the automation layer and of the modules built on it.
#ifndef AUTOMATION_EXPORT_H
#define AUTOMATION_EXPORT_H

// Marks a declaration of libautomation.so as part of its public surface; the
// library is built with hidden visibility, so nothing else is exported.
#define AUTOMATION_API __attribute__((visibility("default")))

// Marks one of the four entry points of an in-process server module
// (DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer).
// The entry points are plain C symbols with default visibility; a module is
// built with hidden visibility and exports these four symbols and nothing else.
#define AUTOMATION_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

#endif
