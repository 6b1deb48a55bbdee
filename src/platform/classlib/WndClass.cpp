/*
 * Keeps a process-wide table of window classes, keyed by name. Registration stores a copy of the
 * caller's record together with its own copy of the name, and lookup copies the record back out.
 * AfxRegisterWndClass builds on both, deriving the name from the properties so that equal requests
 * share one entry.
 */
#include "platform/classlib/WndClass.h"

#include <map>
#include <string>

#include "platform/kernel/WideString.h"

namespace {

struct RegisteredClass {
    WNDCLASSW windowClass;
    std::u16string name;
};

std::map<std::u16string, RegisteredClass>& Classes()
{
    static std::map<std::u16string, RegisteredClass> classes;
    return classes;
}

} // namespace

BOOL RegisterClass(const WNDCLASSW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName)
        return FALSE;
    std::u16string name(windowClass->lpszClassName);
    auto [it, inserted] = Classes().try_emplace(name, RegisteredClass{*windowClass, name});
    if (!inserted)
        return FALSE;
    // Done only now because the string's buffer may move with it until it sits in its map node,
    // which stays put. Before this the record still points at the caller's name.
    it->second.windowClass.lpszClassName = it->second.name.c_str();
    return TRUE;
}

BOOL GetClassInfo(void*, const WCHAR* className, WNDCLASSW* windowClass)
{
    if (!className)
        return FALSE;
    auto it = Classes().find(className);
    if (it == Classes().end())
        return FALSE;
    if (windowClass)
        *windowClass = it->second.windowClass;
    return TRUE;
}

const WCHAR* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Style 3 with three null handles gives "Afx:3:0:0:0".
    std::u16string name = u"Afx:" + FormatDecimal(classStyle) + u":" +
        FormatDecimal(static_cast<long long>(reinterpret_cast<std::uintptr_t>(cursor))) + u":" +
        FormatDecimal(static_cast<long long>(reinterpret_cast<std::uintptr_t>(background))) + u":" +
        FormatDecimal(static_cast<long long>(reinterpret_cast<std::uintptr_t>(icon)));
    WNDCLASSW existing{};
    if (!GetClassInfo(nullptr, name.c_str(), &existing)) {
        WNDCLASSW windowClass{};
        windowClass.style = classStyle;
        windowClass.hCursor = cursor;
        windowClass.hbrBackground = background;
        windowClass.hIcon = icon;
        windowClass.lpszClassName = name.c_str();
        RegisterClass(&windowClass);
        // Read back so that the returned pointer is the table's name, not the local string that
        // dies on return.
        GetClassInfo(nullptr, name.c_str(), &existing);
    }
    return existing.lpszClassName;
}
