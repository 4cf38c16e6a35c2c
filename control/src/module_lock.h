// The count of live objects and factory locks that keeps the module loaded.
#ifndef CONTROL_SRC_MODULE_LOCK_H
#define CONTROL_SRC_MODULE_LOCK_H

namespace tenvolt {

// Objects and class-factory locks add one while they live; DllCanUnloadNow
// answers yes only at 0. The apartment model calls the module from one
// thread, so a plain counter does.
void module_lock();
void module_unlock();
long module_lock_count();

} // namespace tenvolt

#endif
