// The user MIDI folder tree the main editor holds (see UserFolderTreeHolder.h).
#include "gui/editor/main/UserFolderTreeHolder.h"

#include "gui/editor/main/UserTreeListener.h"
#include "gui/widgets/tree/FileSystemProvider.h"

UserFolderTreeHolder::UserFolderTreeHolder() = default;

UserFolderTreeHolder::~UserFolderTreeHolder() = default;
