/*
 * Runs the dialog through RunDialog and drives it from a callback that gets the window, the way a
 * user would: typing, clicking, moving the focus. Every callback closes the dialog as its last
 * step, with OK, Escape or the close button. What the widgets show is read inside the callback,
 * while the result code and the dialog's members are checked after RunDialog has returned.
 */
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "WindowTesting.h"
#include "dialogs/OpenDatabaseDlg.h"
#include "platform/pocketpc/InputPanel.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

namespace {

// Serves as the whole callback when nothing is to be done first, and otherwise as the last call of
// a longer one.
void PressOk(QWidget* window)
{
    QTest::mouseClick(ButtonByText(window, "OK"), Qt::LeftButton);
}

TEST(OpenDatabaseDlgTest, OkWithNothingTypedGivesEmptyValues)
{
    COpenDatabaseDlg dialog;
    EXPECT_EQ(RunDialog(dialog, PressOk), IDOK);
    EXPECT_EQ(dialog.m_strFileName, u"");
    EXPECT_EQ(dialog.m_strPassword, u"");
    EXPECT_EQ(dialog.m_bEncrypted, FALSE);
}

TEST(OpenDatabaseDlgTest, OkGivesWhatWasTypedExactly)
{
    COpenDatabaseDlg dialog;
    const int result = RunDialog(dialog, [](QWidget* window) {
        // The blanks at both ends must survive, since the test expects the name back untrimmed.
        QTest::keyClicks(ControlById(window, IDC_FILE_NAME), " /data/My Shop.sdf ");
        QTest::keyClicks(ControlById(window, IDC_PASSWORD), "s3cret pass");
        // One click has to turn the FALSE of an untouched dialog into TRUE.
        QTest::mouseClick(qobject_cast<QAbstractButton*>(ControlById(window, IDC_ENCRYPTED)), Qt::LeftButton);
        PressOk(window);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_strFileName, u" /data/My Shop.sdf ");
    EXPECT_EQ(dialog.m_strPassword, u"s3cret pass");
    EXPECT_EQ(dialog.m_bEncrypted, TRUE);
}

TEST(OpenDatabaseDlgTest, CancelAndTheCloseButtonLeaveTheValuesUnread)
{
    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> ways = {
        {"escape", [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }},
        {"close button",
         [](QWidget* window) {
             // The close button is reached by position and not by a control id. The parent of the
             // file name field serves as the widget in which that position is tapped.
             QWidget* client = ControlById(window, IDC_FILE_NAME)->parentWidget();
             Tap(client, CloseAreaMiddle(client));
         }},
    };
    for (const auto& [name, close] : ways) {
        COpenDatabaseDlg dialog;
        const int result = RunDialog(dialog, [&](QWidget* window) {
            // Something is typed first, so that an empty member afterwards shows that the text was
            // not copied, and not merely that there was none.
            QTest::keyClicks(ControlById(window, IDC_FILE_NAME), "typed.sdf");
            close(window);
        });
        EXPECT_EQ(result, IDCANCEL) << name;
        EXPECT_EQ(dialog.m_strFileName, u"") << name;
    }
}

TEST(OpenDatabaseDlgTest, ShowsItsCaptionLabelsInBoldAndHidesThePassword)
{
    COpenDatabaseDlg dialog;
    bool bold = false;
    bool hidden = false;
    std::vector<std::string> labels;
    bool belowStrip = true;
    // The widgets are read while the dialog runs, and the findings are kept in plain values that
    // can still be checked once it has closed.
    RunDialog(dialog, [&](QWidget* window) {
        for (UINT id : {IDC_FILE_NAME_LABEL, IDC_PASSWORD_LABEL}) {
            auto* label = qobject_cast<QLabel*>(ControlById(window, id));
            labels.push_back(label->text().toStdString());
            // QFontInfo tells which font is really used after matching, whereas QFont would only
            // repeat what was asked for.
            bold = QFontInfo(label->font()).bold();
        }
        hidden = qobject_cast<QLineEdit*>(ControlById(window, IDC_PASSWORD))->echoMode() == QLineEdit::Password;
        // A single control at 22 or higher up makes belowStrip false for good, because each turn
        // keeps the earlier result through &&.
        for (UINT id :
             {IDC_FILE_NAME_LABEL, IDC_FILE_NAME, IDC_BROWSE, IDC_PASSWORD_LABEL, IDC_PASSWORD, IDC_ENCRYPTED})
            belowStrip = belowStrip && ControlById(window, id)->y() > 22;
        PressOk(window);
    });
    // QLabel::text() keeps the ampersand that marks the mnemonic, here F and P.
    EXPECT_EQ(labels, (std::vector<std::string>{"&File name:", "&Password:"}));
    EXPECT_TRUE(bold);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(belowStrip);
}

TEST(OpenDatabaseDlgTest, TheFocusStartsWhereTheUserTypesNext)
{
    struct Case {
        const char* name;
        std::u16string fileName; // given before the dialog runs
        UINT focused;
    };
    const std::vector<Case> cases = {
        {"no name: the name", u"", IDC_FILE_NAME},
        {"a name given: its password", u"secret.sdf", IDC_PASSWORD},
    };
    for (const Case& c : cases) {
        COpenDatabaseDlg dialog;
        dialog.m_strFileName = c.fileName;
        QWidget* focus = nullptr;
        QWidget* expected = nullptr;
        RunDialog(dialog, [&](QWidget* window) {
            focus = QApplication::focusWidget();
            expected = ControlById(window, c.focused);
            // The keys go to whichever widget has the focus, not to the expected one, so the typed
            // text also shows which member that widget feeds.
            QTest::keyClicks(focus, "typed");
            PressOk(window);
        });
        // Only the two addresses are compared, as the dialog has already ended here.
        EXPECT_EQ(focus, expected) << c.name;
        EXPECT_EQ(c.focused == IDC_PASSWORD ? dialog.m_strPassword : dialog.m_strFileName, u"typed") << c.name;
    }
}

TEST(OpenDatabaseDlgTest, LabelsNameTheirFieldsAndTheirMnemonicsReachThem)
{
    struct Case {
        Qt::Key key; // with Alt
        UINT control;
        const char* name; // what a screen reader calls it
    };
    // With no name given the focus starts on the file name, so Alt+P comes first. Starting with
    // Alt+F would pass without the focus moving.
    const std::vector<Case> cases = {
        {Qt::Key_P, IDC_PASSWORD, "Password:"},
        {Qt::Key_F, IDC_FILE_NAME, "File name:"},
        {Qt::Key_E, IDC_ENCRYPTED, "Encrypted"},
    };
    COpenDatabaseDlg dialog;
    RunDialog(dialog, [&](QWidget* window) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
            Pump();
            QWidget* control = ControlById(window, c.control);
            EXPECT_EQ(QApplication::focusWidget(), control);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr);
            // The label's text is "&Password:", but the spoken name has to come without the
            // ampersand.
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.name);
        }
        PressOk(window);
    });
}

TEST(OpenDatabaseDlgTest, InputPanelIsUpWhileATextFieldHasTheFocus)
{
    COpenDatabaseDlg dialog;
    // Each state is stored with the step that led to it, so a mismatch names the step.
    std::vector<std::pair<std::string, SIPSTATE>> seen;
    RunDialog(dialog, [&](QWidget* window) {
        seen.emplace_back("opened on the file name", SipLastRequest());
        const int before = SipRequestCount();
        ControlById(window, IDC_PASSWORD)->setFocus(Qt::TabFocusReason);
        Pump();
        seen.emplace_back("moved to the password", SipLastRequest());
        EXPECT_EQ(SipRequestCount() - before, 2); // lowered by the one, raised by the other
        ControlById(window, IDC_BROWSE)->setFocus(Qt::TabFocusReason);
        Pump();
        seen.emplace_back("moved to Browse", SipLastRequest());
        // Browse has already lowered the panel. Going back to a text field raises it again, so the
        // move to Encrypted has something to lower.
        ControlById(window, IDC_FILE_NAME)->setFocus(Qt::TabFocusReason);
        Pump();
        ControlById(window, IDC_ENCRYPTED)->setFocus(Qt::TabFocusReason);
        Pump();
        seen.emplace_back("moved to Encrypted", SipLastRequest());
        PressOk(window);
    });
    const std::vector<std::pair<std::string, SIPSTATE>> expected = {
        {"opened on the file name", SIP_UP},
        {"moved to the password", SIP_UP},
        {"moved to Browse", SIP_DOWN},
        {"moved to Encrypted", SIP_DOWN},
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
