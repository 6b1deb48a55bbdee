/*
 * Moves one value between a control and a dialog member, in the direction the exchange object
 * gives; an id without a control leaves both sides unchanged.
 */
#include "platform/classlib/DataExchange.h"

#include "platform/classlib/Wnd.h"

void DDX_Text(CDataExchange* exchange, int id, std::u16string& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (exchange->m_bSaveAndValidate)
        value = control->GetWindowText();
    else
        control->SetWindowText(value.c_str());
}

void DDX_Check(CDataExchange* exchange, int id, BOOL& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (exchange->m_bSaveAndValidate)
        value = control->SendMessage(BM_GETCHECK) == BST_CHECKED ? TRUE : FALSE;
    else
        control->SendMessage(BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED);
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control)
{
    // Exchanges run repeatedly, so an object that already has a window is left alone and not
    // subclassed again.
    if (!control.GetSafeHwnd())
        control.SubclassDlgItem(static_cast<UINT>(id), exchange->m_pDlgWnd);
}
