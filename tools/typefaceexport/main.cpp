// marovia-typefaceexport FAMILY STYLE FLAGS FILE [NAME]: writes characters
// 0-255 of an installed face as a typeface file (JUCE's serialised custom
// typeface, zlib-compressed) named NAME, or by the file's name without
// extension. FLAGS: 1 bold, 2 italic. The build runs it for the theme's faces.
#include "effects/gui/FrameworkGuiUtilities.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5 || argc > 6)
    {
        std::fprintf(stderr, "usage: %s FAMILY STYLE FLAGS FILE [NAME]\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String family = juce::String::fromUTF8(argv[1]);
    const juce::String style = juce::String::fromUTF8(argv[2]);
    const int flags = std::atoi(argv[3]);
    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[4])));
    if (!qz::isFontInstalled(family, style))
    {
        std::fprintf(stderr, "The font %s %s is not installed (run ./dev setup)\n", argv[1], argv[2]);
        return 1;
    }
    const qz::TypefaceRange latin1[] = {{0, 256}, {0, 0}};
    if (!qz::exportTypeface(family, style, flags, file, latin1)
        || (argc == 6 && !qz::renameTypefaceFile(file, flags, juce::String::fromUTF8(argv[5]))))
    {
        std::fprintf(stderr, "Cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
