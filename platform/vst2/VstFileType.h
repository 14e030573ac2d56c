// A file type a plug-in offers in a file dialog: a description and the type
// on each system (Mac type, DOS extension, Unix extension) with two MIME types.
#pragma once

#include <cstring>

struct VstFileType
{
    char name[128];
    char macType[8];
    char dosType[8];
    char unixType[8];
    char mimeType1[128];
    char mimeType2[128];

    VstFileType(const char* description, const char* mac, const char* dos, const char* unix,
                const char* mime1 = nullptr, const char* mime2 = nullptr)
    {
        copy(name, description);
        copy(macType, mac);
        copy(dosType, dos);
        copy(unixType, unix);
        copy(mimeType1, mime1);
        copy(mimeType2, mime2);
    }

private:
    template <size_t N>
    static void copy(char (&field)[N], const char* text)
    {
        std::memset(field, 0, N);
        if (text)
            std::strncpy(field, text, N - 1);
    }
};
