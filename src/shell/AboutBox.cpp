/*
 * Shows the About dialog from its resource template, centred as it opens.
 */
#include "shell/AboutBox.h"

#include "res/Resource.h"

CAboutBox::CAboutBox() : CDialog(IDD_ABOUTBOX, nullptr)
{
}

BOOL CAboutBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}
