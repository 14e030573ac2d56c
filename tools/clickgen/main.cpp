// marovia-clickgen FOLDER: writes the metronome's 22 click sounds
// ("Click1_Hard.wav" … "Click11_Soft.wav") into FOLDER, which must exist.
#include <cstdio>
#include <string>

#include "tools/clickgen/ClickSynth.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: marovia-clickgen FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int number = 1; number <= clicks::kSoundCount; ++number)
        for (const bool hard : {true, false}) {
            const std::string path = folder + "/" + clicks::clickName(number, hard) + ".wav";
            if (!clicks::writeWav(path, clicks::synthesise(number, hard))) {
                std::fprintf(stderr, "marovia-clickgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    return 0;
}
