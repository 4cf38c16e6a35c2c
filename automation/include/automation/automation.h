// The whole automation layer in one include.
#ifndef AUTOMATION_AUTOMATION_H
#define AUTOMATION_AUTOMATION_H

#include "automation/bstr.h"
#include "automation/client.h"
#include "automation/control.h"
#include "automation/dispatch.h"
#include "automation/guid.h"
#include "automation/hresult.h"
#include "automation/loader.h"
#include "automation/module.h"
#include "automation/registry.h"
#include "automation/safearray.h"
#include "automation/typelib.h"
#include "automation/types.h"
#include "automation/unknown.h"
#include "automation/variant.h"

#endif
