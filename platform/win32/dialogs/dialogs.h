// The dialog manager of user32 (the "#32770" class, dialog templates, modal and modeless dialogs, dialog
// navigation) and the message box, under their Win32 names and values.
#pragma once

#include "platform/rtl/wintypes.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/user/messages.h"
#include "platform/win32/user/user.h"

// ---- Dialog styles ----
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_3DLOOK 0x04L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Evaluates to 0x48. Both bits must be present for the shell font, so test it with (style &
// DS_SHELLFONT) == DS_SHELLFONT; a plain nonzero test also accepts DS_SETFONT alone.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The dialog class: window extra bytes and its system atom.
#define DLGWINDOWEXTRA 48
// 0x8002 is 32770 in decimal, which is where the class name "#32770" comes from.
#define WC_DIALOG (MAKEINTATOM(0x8002))

// ---- Dialog messages and codes ----
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Found in the high word of the DM_GETDEFID answer when the dialog has a default button, whose
// identifier is then in the low word.
#define DC_HASDEFID 0x534B

// Bits a control combines in its answer to WM_GETDLGCODE, telling dialog navigation which keys to
// leave to the control and what kind of button it is.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Shares its value with DLGC_WANTALLKEYS, so the two can't be told apart in an answer.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// ---- Command identifiers ----
#define IDOK 1
// Also what dialog navigation sends when Esc is pressed, even if the dialog has no button with
// this identifier.
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// ---- Dialog templates (packed on 2-byte boundaries, strings in UTF-16) ----
#pragma pack(push, 2)
typedef struct {
    // The fields take 4 + 4 + 2 + 4 * 2 = 18 bytes. Default alignment would pad the struct to 20,
    // and the menu, class and title that follow it in a template would be read from the wrong
    // place.
    DWORD style;
    DWORD dwExtendedStyle;
    // Number of item records that follow the header and its variable-length strings.
    WORD cdit;
    // Position and size are in dialog units, not pixels.
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE;
// Also 18 bytes under this packing. In a template each item starts on a 4-byte boundary, so a
// reader must round its position up before each one; the class, title and creation data follow the
// fixed part.
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef LPDLGTEMPLATEA LPDLGTEMPLATE;
typedef LPCDLGTEMPLATEA LPCDLGTEMPLATE;
typedef DLGITEMTEMPLATE* LPDLGITEMTEMPLATEA;
typedef LPDLGITEMTEMPLATEA LPDLGITEMTEMPLATE;

// ---- Dialogs ----
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                               LPARAM initParam);
// Modeless: it returns while the dialog is still open. The caller's message loop has to pass
// messages through IsDialogMessageA for Tab, arrows, Enter and Esc to work, and the dialog is
// ended with DestroyWindow, not EndDialog.
HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dlgTemplate, HWND parent,
                                       DLGPROC proc, LPARAM initParam);
// Returns only after EndDialog, with the value given there, or -1 when the dialog can't be
// created. Don't end a dialog with -1 if callers must tell the two apart.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                               LPARAM initParam);
INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dlgTemplate, HWND parent,
                                       DLGPROC proc, LPARAM initParam);
// The forms without "Param" pass 0, so WM_INITDIALOG arrives with a zero lParam.
#define CreateDialogA(inst, name, parent, proc) CreateDialogParamA(inst, name, parent, proc, 0)
#define CreateDialogIndirectA(inst, tmpl, parent, proc)                                                      \
    CreateDialogIndirectParamA(inst, tmpl, parent, proc, 0)
#define DialogBoxA(inst, name, parent, proc) DialogBoxParamA(inst, name, parent, proc, 0)
#define DialogBoxIndirectA(inst, tmpl, parent, proc) DialogBoxIndirectParamA(inst, tmpl, parent, proc, 0)
#define CreateDialogParam CreateDialogParamA
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define DialogBoxParam DialogBoxParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define CreateDialog CreateDialogA
#define CreateDialogIndirect CreateDialogIndirectA
#define DialogBox DialogBoxA
#define DialogBoxIndirect DialogBoxIndirectA

LRESULT WINAPI DefDlgProcA(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// For modal dialogs. It records the result and lets the modal loop finish; the code after the call
// in the dialog procedure still runs.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
// Nonzero means the message has been handled and must not go to TranslateMessage or
// DispatchMessage as well.
BOOL WINAPI IsDialogMessageA(HWND dialog, LPMSG msg);
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
// maxCount includes the terminating null, and longer text is cut to fit.
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Returns 0 both for the text "0" and for text that is no number; only translated separates the
// two cases.
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
// Checks checkId and clears the other buttons from firstId to lastId, so the identifiers of a
// group must be consecutive.
BOOL WINAPI CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Horizontal units are a quarter of the font's average character width and vertical ones an eighth
// of its height. With an 8 by 16 font, 4 across becomes 8 pixels and 8 down becomes 16.
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect);
// Packs two numbers: the horizontal base unit in the low word and the vertical one in the high
// word.
LONG WINAPI GetDialogBaseUnits();
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
#define SendDlgItemMessage SendDlgItemMessageA

// ---- Message boxes ----
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
// The button sets are numbers, not bits: 3 is also MB_OKCANCEL | MB_ABORTRETRYIGNORE. Compare
// (type & MB_TYPEMASK) instead of testing single bits.
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Equals MB_ICONHAND | MB_ICONQUESTION numerically, so icons too have to be compared after
// masking, here with MB_ICONMASK.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_DEFBUTTON1 0x00000000L
// The field counts from zero in steps of 0x100: (type & MB_DEFMASK) >> 8 gives 1 here, the second
// button.
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_SERVICE_NOTIFICATION 0x00200000L
// Splits a type into its fields. MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2 is 0x134: buttons
// 4, icon 0x30, default 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
// iContextType decides how to read hItemHandle: a window for HELPINFO_WINDOW, a menu for
// HELPINFO_MENUITEM.
typedef struct tagHELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
} HELPINFO, *LPHELPINFO;
typedef void(CALLBACK* MSGBOXCALLBACK)(LPHELPINFO helpInfo);

// Set cbSize before the call. lpszIcon counts only with MB_USERICON in dwStyle, and hInstance is
// the module that icon or a string resource is loaded from.
typedef struct tagMSGBOXPARAMSA {
    UINT cbSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpszText;
    LPCSTR lpszCaption;
    DWORD dwStyle;
    LPCSTR lpszIcon;
    DWORD_PTR dwContextHelpId;
    MSGBOXCALLBACK lpfnMsgBoxCallback;
    DWORD dwLanguageId;
} MSGBOXPARAMSA, *PMSGBOXPARAMSA, *LPMSGBOXPARAMSA;
typedef MSGBOXPARAMSA MSGBOXPARAMS;
typedef LPMSGBOXPARAMSA LPMSGBOXPARAMS;

// Answers the identifier of the button pressed, IDOK to IDCONTINUE, or 0 when the box could not be
// shown.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int WINAPI MessageBoxIndirectA(const MSGBOXPARAMSA* params);
#define MessageBox MessageBoxA
#define MessageBoxIndirect MessageBoxIndirectA

namespace platform::dialogs {

// The icon of a system icon identifier (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK,
// IDI_APPLICATION, IDI_WINLOGO), loaded once and shared (never destroy it); nullptr for another
// identifier.
HICON SystemIcon(LPCSTR id);

} // namespace platform::dialogs
