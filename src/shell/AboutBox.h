#pragma once

#include "platform/classlib/Dialog.h"

// The About box: the program icon, the version and a line about the maker.
class CAboutBox : public CDialog {
public:
    CAboutBox();

    BOOL OnInitDialog() override;
};
