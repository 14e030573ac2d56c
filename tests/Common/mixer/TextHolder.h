// A preset holder for the tests whose state is one line of text: "value" and
// the text in quotes.
#pragma once

#include <string>

#include "foundation/ConfigFile.h"
#include "mixer/MixPresetUser.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

class TextHolder : public MixPresetUser
{
public:
    void writeState(TextStream& out) override { out << "value \"" << escapeQuotes(value) << "\"\n"; }
    bool readState(RawConfigFile& source) override
    {
        ReaderContext ctx(source);
        struct Reader : ConfigFileReader
        {
            std::string* target;
            int readEntry(ReaderContext& c) override
            {
                if (c.keyword() == "value")
                    *target = c.nextText();
                return 1;
            }
        } reader;
        reader.target = &value;
        return reader.readBlock(ctx) != 0;
    }
    std::string value;
};
