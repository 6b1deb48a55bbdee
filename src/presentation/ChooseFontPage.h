#pragma once

#include <string>

#include "platform/classlib/ComboBox.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/LogFont.h"
#include "platform/classlib/PropertyPage.h"

// The program's font dialog, a page alone in the "Choose Font" sheet: face, size in points, bold,
// italic, underline and ClearType, with a live preview. It edits m_logFont, which the caller fills
// before the sheet runs and reads after it ended with OK.
class CChooseFontPage : public CPropertyPage {
public:
    CChooseFontPage();
    // Deletes the label and preview fonts.
    ~CChooseFontPage() override;

    BOOL OnInitDialog() override;

    // a * b / c with the product's remainder of at least half of c rounding up (for positive
    // products); negative products are truncated toward zero.
    static int MulDivHalfUp(int a, int b, int c);

    LOGFONTW m_logFont{}; // the font being edited; the caller's to fill and read

protected:
    void ExchangeData(CDataExchange* exchange) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommandMap(UINT id, int code, void* extra, CmdHandlerInfo* handlerInfo) override;

    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnClearType();
    void OnSelChangeFace();
    void OnEditChangeFace();
    void OnSelChangeSize();
    void OnEditChangeSize();
    // Rebuilds the preview font from m_logFont and gives it to the preview box.
    void UpdatePreview();

private:
    // TRUE when check box id is ticked.
    bool IsChecked(UINT id) const;
    // The size's height at this screen's pixels per inch.
    LONG HeightOfPoints(int points) const { return -MulDivHalfUp(points, m_nLogPixelsY, 72); }
    void SetFaceName(const std::u16string& name);
    // Keeps the preview box, frame and all, inside a page of cx by cy pixels.
    void FitPreview(int cx, int cy);

    CComboBox m_sizeCombo;
    CComboBox m_faceCombo;
    std::u16string m_strPreview = u"AaBbCcXxYyZz";
    int m_nLogPixelsY = 96;
    CFont m_labelFont;
    CFont m_previewFont;
    RECT m_rectPreview{}; // the preview box's place from the template, in pixels; empty before init
};
