// Image lists of comctl32: images of one size kept together with their masks, drawn by index.
//
// Images are kept in 32 bits. In an ILC_COLOR32 list an image whose pixels carry any non-zero alpha is
// an alpha image: drawn blended by its (straight) alpha, its mask unused. Lists of fewer colours drop the
// alpha of what they are given. Other images draw as icons do: with a mask (ILC_MASK), the mask ANDed
// onto the destination and then the image XORed, or on the background colour when one is set; without
// a mask, copied.
#pragma once

#include "platform/win32/gdi/gdi.h"

#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L
#define CLR_HILIGHT CLR_DEFAULT

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
#define ILD_BLEND ILD_BLEND50

typedef struct _IMAGEINFO {
    HBITMAP hbmImage; // the list's images, owned by the list and valid until it next changes
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage; // where the image lies in them
} IMAGEINFO, *LPIMAGEINFO;

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL WINAPI ImageList_Destroy(HIMAGELIST list);
int WINAPI ImageList_GetImageCount(HIMAGELIST list);
BOOL WINAPI ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the size and removes every image.
BOOL WINAPI ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST list);
// Adds as many images as `image` is wide (in image widths), with their mask from `mask` (white: masked)
// or from the pixels of the colour `maskColour`, which become black. Answers the first new index or -1.
int WINAPI ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int WINAPI ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour);
BOOL WINAPI ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Replaces image `index` (-1: adds one) with an icon, scaled to the list's size. Answers the index or -1.
int WINAPI ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
// Removes image `index`, or every image for -1.
BOOL WINAPI ImageList_Remove(HIMAGELIST list, int index);
// A new icon of image `index` and its mask (the caller destroys it).
HICON WINAPI ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info);
BOOL WINAPI ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
// dx, dy: the part of the image drawn from its top-left corner (0: all of it). bk: CLR_DEFAULT the list's
// background colour, CLR_NONE none. fg: the colour ILD_BLEND25/ILD_BLEND50 mix in (CLR_DEFAULT the
// highlight colour; CLR_NONE mixes nothing).
BOOL WINAPI ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk,
                             COLORREF fg, UINT style);

#define ImageList_AddIcon(list, icon) ImageList_ReplaceIcon(list, -1, icon)
#define ImageList_RemoveAll(list) ImageList_Remove(list, -1)
