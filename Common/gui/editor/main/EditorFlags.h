// The main editor's flags of its start and its commands: whether the start's
// steps ran, the instrument's "Conveniences" setting and the Songwright
// button's lock. Plain values: GUI thread only.
#pragma once

struct EditorFlags
{
    bool initialized = false;   // the start's steps ran
    bool conveniences = false;  // the instrument's "Conveniences" setting, read at its open
    bool songwrightButtonDisabled = false;
};
