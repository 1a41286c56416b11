// The type library "Vidrake" 1.0: every interface, event interface and class of the
// component, described once for IDispatch, class information and registration.
#pragma once

#include "interfaces/vidrakedescriptions.h"

const CoClassDescription& HttpVideoDownloadClass();
const CoClassDescription& YoutubePlayListClass();
const TypeLibraryDescription& VidrakeTypeLibrary();
