// Display delegates: the text a host shows for a parameter's real value.
// Numbers are written without regard to the C locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

template <typename T>
class AAX_IDisplayDelegate
{
public:
    virtual ~AAX_IDisplayDelegate() = default;
    virtual std::unique_ptr<AAX_IDisplayDelegate> Clone() const = 0;
    // Writes the text with its terminator; false when size leaves no room.
    virtual bool ValueToString(T value, char* text, int32_t size) const = 0;
};

namespace aax_detail {

inline bool copyText(const std::string& source, char* text, int32_t size)
{
    if (!text || size <= 0 || source.size() >= static_cast<size_t>(size))
        return false;
    std::memcpy(text, source.c_str(), source.size() + 1);
    return true;
}

}  // namespace aax_detail

// One text for false, one for true.
template <typename T>
class AAX_CBinaryDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText)
        : mFalse(falseText ? falseText : ""), mTrue(trueText ? trueText : "")
    {
    }
    std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CBinaryDisplayDelegate>(*this);
    }
    bool ValueToString(T value, char* text, int32_t size) const override
    {
        return aax_detail::copyText(value != T(0) ? mTrue : mFalse, text, size);
    }

private:
    std::string mFalse;
    std::string mTrue;
};

// The value with Precision decimals, then SpaceAfter blanks (room for a unit).
template <typename T, int Precision = 2, int SpaceAfter = 0>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
    {
        return std::make_unique<AAX_CNumberDisplayDelegate>(*this);
    }
    bool ValueToString(T value, char* text, int32_t size) const override
    {
        char number[64];
        const auto written =
            std::to_chars(number, number + sizeof(number), double(value), std::chars_format::fixed, Precision);
        if (written.ec != std::errc())
            return false;
        std::string result(number, written.ptr);
        if (result.size() > 1 && result[0] == '-' && result.find_first_not_of("-0.") == std::string::npos)
            result.erase(0, 1);   // no "-0.00"
        result.append(SpaceAfter, ' ');
        return aax_detail::copyText(result, text, size);
    }
};
