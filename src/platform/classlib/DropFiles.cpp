// Files dropped on a window: what a drag carries, as the names the program holds.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QUrl>

#include "platform/classlib/qt/QtHost.h"
#include "platform/kernel/FileName.h"

// The list is all or nothing: one URL that is not a local file, or one without path bytes,
// discards the names already gathered and returns an empty list.
std::vector<std::u16string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::u16string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        // The path's bytes as the file system holds them: decoding to text first would change
        // a name that is not UTF-8.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (bytes.isEmpty())
            return {};
        files.push_back(FileNameToUtf16(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }
    return files;
}

// The queued call runs later from the widget's event loop, so the caller finishes first. With
// widget as the context object, Qt drops the call if the widget is destroyed before then.
void PostDroppedFiles(QWidget* widget, std::vector<std::u16string> files)
{
    QPointer<QWidget> target(widget);
    QMetaObject::invokeMethod(
        widget,
        [target, files = std::move(files)] {
            // The drop lives on this stack frame, so its handle is valid only until SendMessage
            // returns.
            HDROP__ drop{files};
            if (CWnd* wnd = HostBase::WndOf(target.data()))
                wnd->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
        },
        Qt::QueuedConnection);
}

UINT DragQueryFileW(HDROP drop, UINT index, WCHAR* buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::u16string& name = drop->files[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    // Without this check, size - 1 would wrap to the largest UINT and the copy would overrun the
    // buffer.
    if (size == 0)
        return 0;
    // size counts the terminator: a name of 10 characters with size 5 gives 4 characters, a zero
    // at index 4 and the result 4.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    name.copy(buffer, copied);
    buffer[copied] = 0;
    return static_cast<UINT>(copied);
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (HostBase* host = WndAccess::Host(this)) {
        host->m_bAcceptFiles = accept != FALSE;
        host->Widget()->setAcceptDrops(accept != FALSE);
    }
}
