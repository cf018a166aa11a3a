// The root of the class hierarchy of the run-time and forms libraries.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vcl {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;

    // The class's own name without its namespace ("TStringList").
    virtual AnsiString ClassName() const;
};

// Frees the object and clears the reference; the reference is cleared first, so a destructor that looks
// at it sees it gone.
template <class T> void FreeAndNil(T*& object) {
    T* doomed = object;
    object = nullptr;
    delete doomed;
}

namespace detail {
// "vcl::TStringList" -> "TStringList"; template arguments are kept.
AnsiString ClassNameOf(const char* mangled);
} // namespace detail

} // namespace vcl
