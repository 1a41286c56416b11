// The type library "Vidrake" 1.0: every interface, event interface and class of the
// component, described once for IDispatch, class information and registration.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/typedescription.h"

const InterfaceDescription& HttpVideoDownloadDescription();
const InterfaceDescription& HttpVideoDownloadEventsDescription();
const InterfaceDescription& YoutubePlayListDescription();
const InterfaceDescription& YoutubePlayListEventsDescription();
const CoClassDescription& HttpVideoDownloadClass();
const CoClassDescription& YoutubePlayListClass();
const TypeLibraryDescription& VidrakeTypeLibrary();
