// The object map: the class factories of the library's two classes.
#pragma once

#include "platform/com/classfactory.h"

/// The factory of clsid, or null for a class the library does not have.
IClassFactory* FindClassFactory(REFCLSID clsid);
