// The type library "VidrakeYtdlp" 1.0: the engine's two classes over the contracts'
// interfaces (which Vidrake's type library registers).
#pragma once

#include "interfaces/vidrakedescriptions.h"

const CoClassDescription& YtdlpVideoDownloadClass();
const CoClassDescription& YtdlpPlayListClass();
const TypeLibraryDescription& YtdlpTypeLibrary();
