// The OLE error exception and the check that raises it for a failed HRESULT.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/win32/shell/shellapi.h"

namespace vcl {

VCL_DECLARE_EXCEPTION(EOleError, Exception);

class EOleSysError : public EOleError {
public:
    EOleSysError(const AnsiString& Message, HRESULT ErrorCode, int HelpContext);
    HRESULT ErrorCode() const { return errorCode_; }
    int HelpContext() const { return helpContext_; }

private:
    HRESULT errorCode_;
    int helpContext_;
};

// Raises EOleSysError when `Result` is a failure code; its message names the code ("OLE error 80004005").
void OleCheck(HRESULT Result);

} // namespace vcl
