// The rhythm engine's developer commands of marovia-testhost.
#pragma once

// The command the arguments name (argv[1] "--correct-timing" or
// "--track-beats"): its exit code; -1 when they name none.
int runRhythmCommand(int argc, char** argv);
