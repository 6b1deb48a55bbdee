/*
 * Drives the filter dialog through its real widgets and checks what ends up in m_strFilter. Each
 * test seeds that member, passes RunDialog a callback that acts on the window, then checks the
 * returned code and the member afterwards. Accepting must store the field's text unaltered, while
 * cancelling must leave the seeded pattern alone. The last test instead follows the input panel
 * requests as focus enters and leaves the field.
 */
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "WindowTesting.h"
#include "dialogs/FileFilterDlg.h"
#include "platform/kernel/WideString.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

QLineEdit* Field(QWidget* window)
{
    return qobject_cast<QLineEdit*>(ControlById(window, IDC_FILTER));
}

TEST(FileFilterDlgTest, OpensOnTheCurrentPatternAndGivesBackWhatWasTypedExactly)
{
    struct Case {
        const char* name;
        // Null leaves the field untouched, so the seeded pattern must come back; "" clears it, so
        // the result must be empty.
        const char* typed;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"nothing typed", nullptr, u"*.sdf"},
        {"all files", "*", u"*"},
        {"empty", "", u""},
        {"brackets and spaces", " [ab]*.s?f  two words ", u" [ab]*.s?f  two words "},
        {"shell characters", "$(rm -rf x);`y`|*", u"$(rm -rf x);`y`|*"},
    };
    for (const Case& c : cases) {
        CFileFilterDlg dialog;
        dialog.m_strFilter = u"*.sdf";
        std::string shown;
        const int result = RunDialog(dialog, [&](QWidget* window) {
            shown = Field(window)->text().toStdString();
            if (c.typed) {
                // Emptying the field first makes the typed text replace the pattern. For ""
                // keyClicks sends nothing, so this deletion alone produces the empty result.
                Field(window)->selectAll();
                Field(window)->del();
                QTest::keyClicks(Field(window), c.typed);
            }
            QTest::mouseClick(ButtonByText(window, "OK"), Qt::LeftButton);
        });
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_EQ(shown, "*.sdf") << c.name;
        EXPECT_EQ(Utf16ToUtf8(dialog.m_strFilter), Utf16ToUtf8(c.expected)) << c.name;
    }
}

TEST(FileFilterDlgTest, AllFilesIsOneTap)
{
    CFileFilterDlg dialog;
    // Differs from "*.*", so the final check can pass only if the pattern was replaced.
    dialog.m_strFilter = u"*.sdf;*.db";
    const int result = RunDialog(
        dialog, [&](QWidget* window) { QTest::mouseClick(ButtonByText(window, "All Files"), Qt::LeftButton); });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Utf16ToUtf8(dialog.m_strFilter), "*.*");
}

TEST(FileFilterDlgTest, CancelAndTheCloseAreaKeepThePattern)
{
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"escape", [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"close area",
         [](QWidget* window) {
             QWidget* client = Field(window)->parentWidget();
             Tap(client, CloseAreaMiddle(client));
         }},
    };
    for (const auto& [name, close] : ways) {
        CFileFilterDlg dialog;
        dialog.m_strFilter = u"*.sdf";
        const int result = RunDialog(dialog, [&](QWidget* window) {
            // The edit makes the field differ from the seed, so an unchanged m_strFilter shows
            // that the typing was discarded.
            QTest::keyClicks(Field(window), "changed");
            close(window);
        });
        EXPECT_EQ(result, IDCANCEL) << name;
        EXPECT_EQ(dialog.m_strFilter, u"*.sdf") << name;
    }
}

TEST(FileFilterDlgTest, InputPanelIsUpWhileThePatternIsTyped)
{
    CFileFilterDlg dialog;
    // Starting at SIP_DOWN means the SIP_UP check fails unless the callback recorded a raised
    // panel.
    SIPSTATE whileTyping = SIP_DOWN;
    RunDialog(dialog, [&](QWidget* window) {
        Field(window)->setFocus(Qt::TabFocusReason);
        Pump();
        whileTyping = SipLastRequest();
        Field(window)->clearFocus();
        Pump();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_EQ(whileTyping, SIP_UP);
    EXPECT_EQ(SipLastRequest(), SIP_DOWN);
}

} // namespace
