/*
 * Opens a message box for each pairing of five styles with six texts and checks its fit, text,
 * caption, icon and result. MessageBox does not return until the box is closed, so the work is
 * split: an action queued beforehand reads the box from inside its modal loop and clicks OK, and
 * the expectations run after the call returns. The fixture supplies the visible owner window that
 * the box has to fit.
 */
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "WindowTesting.h"
#include "platform/classlib/WndClass.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_owner.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_OVERLAPPED, RECT{0, 0, 240, 320}, nullptr, 0));
        m_owner.ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override
    {
        m_owner.DestroyWindow();
        Pump();
    }

    CWnd m_owner;
};

std::u16string Utf16(const std::string& text)
{
    // The narrow text is taken as UTF-8, which is what fromStdString expects.
    return QString::fromStdString(text).toStdU16String();
}

TEST_F(MessageBoxTest, EveryKindOfBoxFitsItsOwnerAndShowsItsWholeText)
{
    const std::string open = "Cannot open database file: ";
    struct Text {
        const char* name;
        std::string text;
        bool cutAnywhere; // a run wider than the box: break points between its characters
    };
    const std::vector<Text> texts = {
        {"short path", open + "/tmp/x.sdf", false},
        {"long path with hyphens",
         open + "/home/field-survey/archive-2026/north-east-region/station-readings-quarterly-backup-copy-final.sdf",
         false},
        {"path with spaces", open + "/home/field survey/archive 2026/north east region/station readings backup.sdf",
         false},
        {"path with underscores", open + "/srv/field_survey_archive_2026_north_east_region_station_readings.sdf", true},
        {"300 characters without a break point", open + "/tmp/" + std::string(300, 'q') + ".sdf", true},
        {"one word wider than the box", "Failed_to_open_the_session_of_the_database_file_given", true},
    };
    struct Kind {
        const char* name;
        UINT style;
        QMessageBox::Icon icon;
    };
    const std::vector<Kind> kinds = {
        {"error", MB_ICONERROR, QMessageBox::Critical},
        {"warning", MB_ICONWARNING, QMessageBox::Warning},
        {"question", MB_ICONQUESTION, QMessageBox::Question},
        {"information", MB_ICONINFORMATION, QMessageBox::Information},
        {"plain", MB_OK, QMessageBox::NoIcon},
    };
    for (const Kind& kind : kinds) {
        for (const Text& text : texts) {
            SCOPED_TRACE(std::string(kind.name) + ", " + text.name);
            // This value stays if no message box opens, so the comparison with an empty fault
            // fails instead of passing unnoticed.
            std::string fault = "no box";
            QString caption;
            std::string shown;
            bool breaksAdded = false;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            // The action has to be queued before MessageBox blocks. It reports through references
            // to this round's locals.
            WhenModalOpens([&](QWidget* modal) {
                Pump();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    fault = MessageBoxFitFault(*box);
                    caption = box->windowTitle();
                    shown = MessageBoxText(*box);
                    // U+200B is the zero-width space used as an invisible break point. It is
                    // looked for in the raw text because MessageBoxText strips it.
                    breaksAdded = box->text().contains(QChar(0x200B));
                    icon = box->icon();
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                } else {
                    // Closing a modal window of another kind lets its loop end, and the round then
                    // fails with "no box" rather than hanging.
                    modal->close();
                }
            });
            EXPECT_EQ(m_owner.MessageBox(Utf16(text.text).c_str(), u"Error", kind.style), IDOK);
            // An action that no box consumed would otherwise answer the next round's box through
            // references to variables that are gone.
            ClearModalActions();
            EXPECT_EQ(fault, "");
            EXPECT_EQ(shown, text.text);
            EXPECT_EQ(breaksAdded, text.cutAnywhere);
            EXPECT_EQ(caption.toStdString(), "Error");
            EXPECT_EQ(icon, kind.icon);
        }
    }
}

} // namespace
