#include "platform/classlib/WindowThread.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

bool AfxPostToWindowThread(std::function<void()> call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !call)
        return false;
    // The application object lives on the window's thread, so a queued call runs there.
    return QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}
