#pragma once

#include "platform/classlib/WinDef.h"

constexpr int LF_FACESIZE = 32;

// The description of a font, 92 bytes as on the device.
struct LOGFONTW {
    LONG lfHeight;                 // pixels; negative: the character height, positive: the cell height, 0: default
    LONG lfWidth;                  // average character width in pixels; 0: from the height
    LONG lfEscapement;             // tenths of a degree; not used by the program
    LONG lfOrientation;            // tenths of a degree; not used by the program
    LONG lfWeight;                 // 100 to 900, 400 normal, 700 bold, 0 default
    BYTE lfItalic;                 // nonzero: italic
    BYTE lfUnderline;              // nonzero: underlined
    BYTE lfStrikeOut;              // nonzero: struck out
    BYTE lfCharSet;                // 0: ANSI
    BYTE lfOutPrecision;           // 0: default
    BYTE lfClipPrecision;          // 0: default
    BYTE lfQuality;                // 0 default, 3 not antialiased, 4 antialiased, 5 ClearType
    BYTE lfPitchAndFamily;         // 0x20: FF_SWISS
    WCHAR lfFaceName[LF_FACESIZE]; // the face, zero-terminated
};
static_assert(sizeof(LOGFONTW) == 92);

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30; // a face of one width for every character
constexpr BYTE FIXED_PITCH = 0x01;
