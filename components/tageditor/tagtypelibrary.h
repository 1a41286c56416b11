// The type library "Tagrelle": descriptions of the tag editor's interfaces and class.
#pragma once

#include "platform/com/typedescription.h"

const InterfaceDescription& ID3ComTagDescription();
const InterfaceDescription& ID3ComFrameDescription();
const InterfaceDescription& ID3ComFieldDescription();
const CoClassDescription& ID3ComTagClassDescription();
const TypeLibraryDescription& TagrelleTypeLibrary();
