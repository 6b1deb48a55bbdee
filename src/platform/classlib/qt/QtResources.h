#pragma once

// Inside the class library only: resource pictures as Qt images.

#include <QIcon>
#include <QImage>

#include "platform/classlib/WinDef.h"

// The bitmap or icon with the id, or a null image.
QImage LoadResourceBitmap(UINT id);
QImage LoadResourceIcon(UINT id);
