/*
 * Serves the program's compiled-in XPM pictures by id, as images or as icon handles. The loaders
 * read the table set last and build a fresh picture through FromPicture, which gives an empty one
 * for an unknown id. LoadIcon alone keeps what it built, so its handles stay valid for the rest of
 * the run.
 */
#include "platform/classlib/ResourceTable.h"

#include <memory>

#include "platform/classlib/qt/QtGdi.h"
#include "platform/classlib/qt/QtHost.h"
#include "platform/classlib/qt/QtResources.h"

namespace {

const ResourceTable* g_pTable = nullptr;

Picture FromPicture(const std::map<UINT, PictureResource>& pictures, UINT id)
{
    auto it = pictures.find(id);
    if (it == pictures.end() || !it->second.xpm)
        return Picture();
    Picture picture{QImage(it->second.xpm).convertToFormat(QImage::Format_ARGB32), QImage()};
    if (it->second.xpm2x) {
        QImage larger = QImage(it->second.xpm2x).convertToFormat(QImage::Format_ARGB32);
        // A larger form of another shape would draw another picture; the own-size one serves then.
        if (larger.size() == 2 * picture.image.size())
            picture.image2x = std::move(larger);
    }
    return picture;
}

} // namespace

void AfxSetResourceTable(const ResourceTable* table)
{
    g_pTable = table;
}

const ResourceTable& AfxGetResourceTable()
{
    // Static, so the reference handed out before a table is set stays valid.
    static const ResourceTable empty;
    return g_pTable ? *g_pTable : empty;
}

HICON LoadIcon(UINT id)
{
    // Keyed by id alone: an icon once loaded stays the same after another table is set. Failed
    // loads are not kept and are tried again.
    static std::map<UINT, std::unique_ptr<HICON__>> loaded;
    auto it = loaded.find(id);
    if (it != loaded.end())
        return it->second.get();
    Picture picture = LoadResourceIcon(id);
    if (picture.image.isNull())
        return nullptr;
    auto icon = std::make_unique<HICON__>(HICON__{std::move(picture)});
    HICON handle = icon.get();
    loaded.emplace(id, std::move(icon));
    return handle;
}

Picture LoadResourceBitmap(UINT id)
{
    return FromPicture(AfxGetResourceTable().bitmaps, id);
}

Picture LoadResourceIcon(UINT id)
{
    return FromPicture(AfxGetResourceTable().icons, id);
}

QKeyCombination AcceleratorKeyCombination(const AcceleratorResource& accelerator)
{
    // Each flag adds its modifier: FCONTROL with FSHIFT (0x0C) gives Control and Shift together.
    Qt::KeyboardModifiers modifiers;
    if (accelerator.flags & FCONTROL)
        modifiers |= Qt::ControlModifier;
    if (accelerator.flags & FSHIFT)
        modifiers |= Qt::ShiftModifier;
    if (accelerator.flags & FALT)
        modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, QtKey(accelerator.key));
}
