/*
 * Turns failed HRESULTs into EOleSysError exceptions, while success codes, S_FALSE among them,
 * pass silently.
 */
#include "platform/vcl/ComObj.h"

#include <cstdio>

namespace vcl {

namespace {
AnsiString OleErrorText(HRESULT code) {
    char text[32];
    std::snprintf(text, sizeof text, "OLE error %.8X", static_cast<unsigned>(code));
    return text;
}
} // namespace

// An empty message is replaced by one built from the code, as OleCheck relies on.
EOleSysError::EOleSysError(const AnsiString& Message, HRESULT ErrorCode, int HelpContext)
    : EOleError(Message.empty() ? OleErrorText(ErrorCode) : Message), errorCode_(ErrorCode),
      helpContext_(HelpContext) {}

void OleCheck(HRESULT Result) {
    if (FAILED(Result)) {
        throw EOleSysError(AnsiString(), Result, 0);
    }
}

} // namespace vcl
