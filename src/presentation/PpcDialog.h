#pragma once

#include <string>

#include "platform/classlib/Dialog.h"
#include "platform/classlib/Font.h"

class CDC;

// The base of the program's dialogs: a caption strip drawn at the top of the client area (bold
// dark-blue text over a thin black line), an optional round close button at the top right that
// ends the dialog as Cancel does, and an optional menu bar put into the dialog's command bar.
class CPpcDialog : public CDialog {
public:
    // templateId: the dialog template; parent: the owner or null.
    CPpcDialog(UINT templateId, CWnd* parent);
    ~CPpcDialog() override;

    BOOL OnInitDialog() override;

    // Gives control id the caption's bold font; FALSE when the dialog has no such control.
    BOOL ApplyCaptionFont(UINT id);
    // The caption text, whole, on one line in the strip, and the line below the strip.
    void DrawCaption(CDC* dc);
    // The close button, normal or pressed, drawn straight into the window.
    void DrawCloseButton(BOOL pressed);

protected:
    // The strip's font at weight (the caption's own is FW_BOLD), for text a dialog draws beside it.
    static LOGFONTW CaptionLogFont(LONG weight);
    // The strip's text colour.
    static COLORREF CaptionColor();

    // Runs at the end of every paint, after the strip and the button; nothing in the base.
    virtual void DrawExtras(CDC* dc);

    // Exchanges nothing.
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint();
    void OnLButtonDown(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);

    std::u16string m_strCaption; // the strip's text; empty: no strip
    LONG m_nCaptionHeight = 22;  // pixels; the controls start below it
    CFont m_captionFont;         // Tahoma, -11, bold
    UINT m_nMenuBarId = 0;       // menu bar resource for the command bar; 0: none
    UINT m_nCloseBitmapId = 0;   // the close button's bitmap; 0: no button is drawn

private:
    // The 17 by 17 pixels where the button is drawn and tapped.
    RECT CloseArea() const;
};
