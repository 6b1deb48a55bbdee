#pragma once

// Inside the class library only: resource pictures as Qt images, accelerators as Qt keys.

#include <QKeyCombination>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/qt/QtGdi.h"

// The bitmap or icon with the id, or a null picture.
Picture LoadResourceBitmap(UINT id);
Picture LoadResourceIcon(UINT id);

// The key and modifiers of an accelerator.
QKeyCombination AcceleratorKeyCombination(const AcceleratorResource& accelerator);
