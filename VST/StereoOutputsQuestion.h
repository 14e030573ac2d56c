// The stereo-outputs question of Marovia.so: a modal window of the widget
// kit, with no parent, asked while the first instance is being created in a
// Cakewalk-family host (see StereoOutputs::setStereoOutputsQuestion).
#pragma once

int askStereoOutputsInWindow();
