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

// The style's icon at the list's size, and at twice that size for a denser screen, each taken from
// the size the style draws rather than scaled from the other.
Picture StandardIcon(QStyle::StandardPixmap which)
{
    Picture picture;
    if (qApp) {
        const QIcon icon = QApplication::style()->standardIcon(which);
        picture.image = icon.pixmap(QSize(kIconSize, kIconSize), 1.0).toImage();
        picture.image2x = icon.pixmap(QSize(kIconSize, kIconSize), 2.0).toImage();
        if (picture.image2x.size() != QSize(2 * kIconSize, 2 * kIconSize))
            picture.image2x = QImage();
    }
    if (picture.image.isNull()) {
        picture.image = QImage(kIconSize, kIconSize, QImage::Format_ARGB32);
        picture.image.fill(Qt::transparent);
    }
    return picture;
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
