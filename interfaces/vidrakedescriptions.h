// The video and the playlist contract and their events described once (names, DISPIDs,
// argument types), for IDispatch, class information and the type library of every
// component that implements them.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/typedescription.h"

/// IHttpVideoDownload, dual.
const InterfaceDescription& HttpVideoDownloadDescription();
/// _IHttpVideoDownloadEvents: Progress(nBytesRead, Cancel), DISPID 1.
const InterfaceDescription& HttpVideoDownloadEventsDescription();
/// IYoutubePlayList, dual.
const InterfaceDescription& YoutubePlayListDescription();
/// _IYoutubePlayListEvents: Progress(nBytesRead, Cancel), DISPID 1.
const InterfaceDescription& YoutubePlayListEventsDescription();
