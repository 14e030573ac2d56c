// The user MIDI folder tree the main editor holds for its instrument's
// lifetime: the tree's provider and the listener that hands its events to
// the user MIDI panel. A part that only reads the tree takes this holder,
// not all of the editor's services. GUI thread only.
#pragma once

#include <memory>

class UserFileSystemProvider;
class UserTreeListener;

struct UserFolderTreeHolder
{
    UserFolderTreeHolder();
    ~UserFolderTreeHolder();
    UserFolderTreeHolder(const UserFolderTreeHolder&) = delete;
    UserFolderTreeHolder& operator=(const UserFolderTreeHolder&) = delete;

    std::unique_ptr<UserTreeListener> userTreeListener;
    std::unique_ptr<UserFileSystemProvider> userFolderProvider;
};
