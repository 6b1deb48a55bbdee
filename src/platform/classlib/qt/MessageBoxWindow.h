#pragma once

#include <QMessageBox>

// Inside the class library only: a message box that fits its owner's window.
//
// QMessageBox sizes itself from the screen's width (up to half of it on one line), so on a small
// frame even a short line hangs past the frame. This box keeps QMessageBox's own sizing while that
// fits, and otherwise takes the owner window's width, wraps its text and grows in height. A run of
// text with no place to break that is still wider than the text's room gets break points between
// its characters (zero-width spaces, which text() then holds too, as it reads the label).
class MessageBoxWindow : public QMessageBox {
public:
    MessageBoxWindow(Icon icon, const QString& title, const QString& text, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitToOwner();

    QString m_strText; // the text as given, without the break points added
};
