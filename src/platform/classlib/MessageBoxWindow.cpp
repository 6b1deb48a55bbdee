#include "platform/classlib/qt/MessageBoxWindow.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QTextBoundaryFinder>

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

QLabel* TextLabel(const QMessageBox& box)
{
    return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

// text with a zero-width space between the characters of every run that has no line break and is
// wider than width, so that the label can wrap it anywhere; other runs are left as they are.
QString BreakLongRuns(const QString& text, const QFontMetrics& metrics, int width)
{
    QString result;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = lines.toNextBoundary(); end != -1 && start < text.size(); end = lines.toNextBoundary()) {
        const QString run = text.mid(start, end - start);
        if (metrics.horizontalAdvance(run.trimmed()) <= width) {
            result += run;
        } else {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run);
            qsizetype from = 0;
            for (qsizetype to = characters.toNextBoundary(); to != -1 && from < run.size();
                 to = characters.toNextBoundary()) {
                if (from > 0)
                    result += kZeroWidthSpace;
                result += run.mid(from, to - from);
                from = to;
            }
        }
        start = end;
    }
    return result;
}

} // namespace

MessageBoxWindow::MessageBoxWindow(Icon icon, const QString& title, const QString& text, QWidget* owner)
    : QMessageBox(icon, title, text, QMessageBox::Ok, owner), m_strText(text)
{
}

void MessageBoxWindow::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    FitToOwner();
}

bool MessageBoxWindow::event(QEvent* event)
{
    const bool result = QMessageBox::event(event);
    // QMessageBox sizes itself again at every layout request; fit again after it.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        FitToOwner();
    return result;
}

void MessageBoxWindow::FitToOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QLabel* label = TextLabel(*this);
    if (!owner || !label)
        return;
    if (label->text() != m_strText)
        label->setText(m_strText);
    if (width() > owner->width()) {
        label->setWordWrap(true);
        // The label's room once the box is as wide as its owner: the label keeps its place on the
        // left, and the box's margin stays on the right.
        const QMargins margins = label->contentsMargins();
        const int room = owner->width() - label->x() - layout()->contentsMargins().right() - margins.left() -
            margins.right() - 2 * label->margin();
        label->setText(BreakLongRuns(m_strText, label->fontMetrics(), room));
        layout()->activate();
        const int width = std::max(owner->width(), layout()->totalMinimumSize().width());
        setFixedSize(width, layout()->totalHeightForWidth(width));
    }
    // Centred over the owner, frames included; a box as wide as the owner covers it exactly.
    const QRect area = owner->frameGeometry();
    const QSize size = frameGeometry().size();
    move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    // As QMessageBox does after sizing itself, so that its sizing and this one do not take turns.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}
