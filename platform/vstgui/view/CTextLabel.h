// A display of a fixed text (its own copy) instead of its value.
#pragma once

#include <string>
#include <string_view>

#include "platform/vstgui/view/CParamDisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay
{
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr,
                        int32_t style = 0);
    CTextLabel(const CTextLabel& other) = default;

    // Null clears the text.
    virtual void setText(const char* newText);
    void setText(std::string_view newText);
    const char* getText() const { return text.c_str(); }

    void draw(CDrawContext* context) override;

    CLASS_METHODS(CTextLabel, CParamDisplay)

protected:
    std::string text;
};

}  // namespace VSTGUI
