#include "platform/pocketpc/ShellFileInfo.h"

#include <string>

#include <sys/stat.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>

#include "platform/classlib/ImageList.h"
#include "platform/classlib/qt/QtGdi.h"
#include "platform/kernel/FileName.h"

namespace {

constexpr int kIconSize = 16;

QImage StandardIcon(QStyle::StandardPixmap which)
{
    QImage image;
    if (qApp)
        image = QApplication::style()->standardIcon(which).pixmap(kIconSize, kIconSize).toImage();
    if (image.isNull()) {
        image = QImage(kIconSize, kIconSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image;
}

// Made once, in the order of the kSystemIcon* positions, and kept for the whole run.
CImageList& SystemImageList()
{
    static CImageList list;
    if (!list.GetSafeHandle() && list.Create(kIconSize, kIconSize, ILC_COLOR | ILC_MASK, 2, 0)) {
        HICON__ file{StandardIcon(QStyle::SP_FileIcon)};
        HICON__ folder{StandardIcon(QStyle::SP_DirIcon)};
        list.Add(&file);
        list.Add(&folder);
    }
    return list;
}

bool IsFolder(const WCHAR* path)
{
    if (!path)
        return false;
    const std::string bytes = FileNameToBytes(path);
    struct stat info {};
    return ::stat(bytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

DWORD_PTR SHGetFileInfo(const WCHAR* path, DWORD fileAttributes, SHFILEINFOW* info, UINT, UINT flags)
{
    if (!info || !(flags & SHGFI_SYSICONINDEX))
        return 0;
    *info = SHFILEINFOW{};
    const bool folder =
        (flags & SHGFI_USEFILEATTRIBUTES) ? (fileAttributes & kShellAttributeDirectory) != 0 : IsFolder(path);
    info->iIcon = folder ? kSystemIconFolder : kSystemIconFile;
    return reinterpret_cast<DWORD_PTR>(SystemImageList().GetSafeHandle());
}
