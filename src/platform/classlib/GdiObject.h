#pragma once

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Brush.h"
#include "platform/classlib/Pen.h"
#include "platform/classlib/Styles.h"
#include "platform/classlib/WinDef.h"

// A stock object: WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, WHITE_PEN, NULL_PEN, SYSTEM_FONT.
// Owned by the class library; never deleted.
void* GetStockObject(int index);
