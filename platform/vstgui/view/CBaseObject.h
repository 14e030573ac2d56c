// The root of the view kit's objects: reference counted (remember / forget),
// answers the type test by class name, copies itself, and receives messages.
#pragma once

#include <cstring>

#include "platform/vstgui/draw/CReferenceCounter.h"
#include "platform/vstgui/view/ViewTypes.h"

namespace VSTGUI {

class CBaseObject : public CReferenceCounter
{
public:
    CBaseObject() = default;
    // A copy starts with one reference of its own.
    CBaseObject(const CBaseObject&) : CReferenceCounter() {}
    CBaseObject& operator=(const CBaseObject&) = delete;

    // Answers whether the object is of the named class or one of its bases.
    virtual bool isTypeOf(const char* className) const { return className && std::strcmp(className, "CBaseObject") == 0; }
    virtual const char* getClassName() const { return "CBaseObject"; }
    // A new object like this one (one reference, owned by the caller), or null
    // for classes that cannot be copied.
    virtual CBaseObject* newCopy() const { return nullptr; }

    virtual CMessageResult notify(CBaseObject* /*sender*/, const char* /*message*/) { return kMessageUnknown; }
};

}  // namespace VSTGUI

// Declares the type test and the copy of a class: every view class names
// itself and its base, so isTypeOf answers for the whole chain.
#define CLASS_METHODS(name, parent)                                                                     \
    bool isTypeOf(const char* className) const override                                                 \
    {                                                                                                   \
        return (className && std::strcmp(className, #name) == 0) || parent::isTypeOf(className);       \
    }                                                                                                   \
    const char* getClassName() const override { return #name; }                                       \
    VSTGUI::CBaseObject* newCopy() const override { return new name(*this); }

// The same for classes that cannot be copied (abstract ones).
#define CLASS_METHODS_NOCOPY(name, parent)                                                              \
    bool isTypeOf(const char* className) const override                                                 \
    {                                                                                                   \
        return (className && std::strcmp(className, #name) == 0) || parent::isTypeOf(className);       \
    }                                                                                                   \
    const char* getClassName() const override { return #name; }                                       \
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
