/*
 * Forwards name and number lookups to one function-local static cache, which is constructed when
 * the first lookup runs.
 */
#include "gui/widgets/SkinImages.h"

#include "gui/widgets/BitmapCache.h"

using namespace VSTGUI;

namespace {

BitmapCache& sharedSkin()
{
    static BitmapCache cache;
    return cache;
}

}  // namespace

CBitmap* skinImage(const char* name)
{
    return sharedSkin().get(name);
}

CBitmap* skinImageById(int32_t id)
{
    return sharedSkin().getById(id);
}
