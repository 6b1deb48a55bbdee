/*
 * Opens a painter straight on the backing store of a widget's top-level window, outside a paint
 * event, with the widget's top left corner as origin. The destructor ends the paint and flushes
 * the painted region to the screen.
 */
#include "platform/classlib/qt/WindowSurface.h"

#include <QBackingStore>
#include <QWidget>
#include <QWindow>

WindowSurface::WindowSurface(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    QWidget* top = widget->window();
    QBackingStore* store = top->backingStore();
    if (!store || !top->windowHandle() || store->size().isEmpty())
        return;
    const QPoint offset = widget->mapTo(top, QPoint(0, 0));
    m_region = QRegion(QRect(offset, widget->size())) & QRegion(QRect(QPoint(0, 0), store->size()));
    if (m_region.isEmpty())
        return;
    m_pTop = top;
    m_pStore = store;
    store->beginPaint(m_region);
    if (!m_painter.begin(store->paintDevice())) {
        store->endPaint();
        m_pStore = nullptr;
        return;
    }
    m_painter.setClipRegion(m_region);
    m_painter.translate(offset);
}

WindowSurface::~WindowSurface()
{
    // Null when the constructor stopped early: no paint is open then.
    if (!m_pStore)
        return;
    m_painter.end();
    m_pStore->endPaint();
    if (m_pTop && m_pTop->windowHandle())
        m_pStore->flush(m_region, m_pTop->windowHandle());
}
