#include "platform/vstgui/draw/CFontDesc.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "foundation/StringUtil.h"

namespace VSTGUI {

bool CFontDesc::sameAs(const CFontDesc& other) const
{
    return fontSize == other.fontSize && fontStyle == other.fontStyle && equalsIgnoreCase(fontName, other.fontName);
}

namespace {
// Constant-initialised, so they exist before any other static object uses them;
// their first reference is never given back.
constinit CFontDesc gVerySmall("Arial", 9);
constinit CFontDesc gSmaller("Arial", 10);
constinit CFontDesc gSmall("Arial", 11);
constinit CFontDesc gNormal("Arial", 12);
constinit CFontDesc gBig("Arial", 14);
constinit CFontDesc gVeryBig("Arial", 18);
constinit CFontDesc gSystem("Arial", 12);
}  // namespace

CFontRef const kNormalFontVerySmall = &gVerySmall;
CFontRef const kNormalFontSmaller = &gSmaller;
CFontRef const kNormalFontSmall = &gSmall;
CFontRef const kNormalFont = &gNormal;
CFontRef const kNormalFontBig = &gBig;
CFontRef const kNormalFontVeryBig = &gVeryBig;
CFontRef const kSystemFont = &gSystem;

CFontRef getNamedFont(std::string_view name, int size, int style)
{
    static std::mutex lock;
    // Deliberately never destroyed: views may hold these fonts until exit.
    static auto* fonts = new std::map<std::tuple<std::string, int, int>, CFontRef>();
    std::string key(name.substr(0, CFontDesc::kMaxNameBytes));
    for (char& c : key)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::lock_guard<std::mutex> guard(lock);
    CFontRef& font = (*fonts)[{key, size, style}];
    if (!font)
        font = new CFontDesc(name, size, style);
    return font;
}

}  // namespace VSTGUI
