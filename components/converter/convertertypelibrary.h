// The type library "Kalvex": descriptions of the converter's interfaces and class.
#pragma once

#include "platform/com/typedescription.h"

const InterfaceDescription& VideoConverterDescription();
const InterfaceDescription& VideoConverter2Description();
const CoClassDescription& VideoConverterClassDescription();
const TypeLibraryDescription& KalvexTypeLibrary();
