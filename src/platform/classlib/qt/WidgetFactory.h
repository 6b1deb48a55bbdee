#pragma once

// Inside the class library only: the carrying widget of a new window, chosen by its class.

#include "platform/classlib/WinDef.h"

class HostBase;
class QWidget;

// A hidden widget for a window of the class (a registered class or a control class), with the
// style applied; null for an unknown class. parent null makes a top-level widget.
HostBase* CreateHostWidget(const WCHAR* className, DWORD style, QWidget* parent);

// The carrying widgets of the control classes, made by their own sources.
HostBase* CreateCommandBarWidget(QWidget* parent);
HostBase* CreateTreeWidget(DWORD style, QWidget* parent);
HostBase* CreateListWidget(DWORD style, QWidget* parent);
HostBase* CreateComboWidget(DWORD style, QWidget* parent);
