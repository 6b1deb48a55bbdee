#pragma once

// Inside the class library only: resource pictures as Qt images.

#include "platform/classlib/qt/QtGdi.h"

// The bitmap or icon with the id, or a null picture.
Picture LoadResourceBitmap(UINT id);
Picture LoadResourceIcon(UINT id);
