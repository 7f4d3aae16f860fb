#pragma once

// The whole file layer, for a user of most of it.

#include "platform/AtomicFileWriter.h"
#include "platform/FileErrors.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderLock.h"
#include "platform/ProtectedFolders.h"
