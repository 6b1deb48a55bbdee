#pragma once

// Inside the class library only: drawing into a window outside a paint, straight into the surface
// the window is shown from, as a device's screen would take it.

#include <QPainter>
#include <QPointer>
#include <QRegion>

class QBackingStore;
class QWidget;

class WindowSurface {
public:
    // widget: the window; the painter's 0, 0 is its top left corner.
    explicit WindowSurface(QWidget* widget);
    ~WindowSurface();
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;

    // The painter, or null when the window is not shown.
    QPainter* Painter() { return m_painter.isActive() ? &m_painter : nullptr; }

private:
    QPointer<QWidget> m_pTop;
    QBackingStore* m_pStore = nullptr;
    QRegion m_region;
    QPainter m_painter;
};
