/*
 * Checks class registration, BSTR and VARIANT handling, and UTF-8/UTF-16 conversion through their
 * public calls. The class test swaps factories under one CLSID and tells them apart by the HRESULT
 * that comes back, and it unregisters at the end because the table outlives a single test. The
 * string tests compare explicit lengths as well as characters, since a BSTR may contain zeros.
 */
#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/Variant.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OleDb.h"

namespace {

const CLSID kTestClass = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

int g_created = 0;
HRESULT CreateNothing(REFIID, void** ppv)
{
    ++g_created;
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT CreateOther(REFIID, void** ppv)
{
    *ppv = nullptr;
    return E_FAIL;
}

TEST(ClassTable, UnknownClassIsNotRegistered)
{
    // A non-null start value proves that the failing call itself writes null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

TEST(ClassTable, RegisteredFactoryCreatesAndCanBeReplacedAndRestored)
{
    // The return value is the factory registered before, so null here also confirms that no
    // earlier test left one behind.
    ASSERT_EQ(CoRegisterClass(kTestClass, CreateNothing), nullptr);
    void* object = nullptr;
    g_created = 0;
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(g_created, 1);

    EXPECT_EQ(CoRegisterClass(kTestClass, CreateOther), &CreateNothing);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), E_FAIL);
    // Registering null removes the entry; without it UnknownClassIsNotRegistered would depend on
    // test order.
    EXPECT_EQ(CoRegisterClass(kTestClass, nullptr), &CreateOther);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST(Bstr, KeepsLengthAndCharactersIncludingEmbeddedZeros)
{
    // The literal holds four units with its terminator; passing 3 keeps the inner zero and leaves
    // the terminator for SysAllocStringLen to add, checked at index 3.
    const char16_t text[] = u"a\0b";
    BSTR copy = SysAllocStringLen(text, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 3u);
    EXPECT_EQ(std::u16string(copy, 3), std::u16string(text, 3));
    EXPECT_EQ(copy[3], 0);
    SysFreeString(copy);

    BSTR plain = SysAllocString(u"Quillory");
    EXPECT_EQ(SysStringLen(plain), 8u);
    SysFreeString(plain);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(Variant, CopyOfStringIsDeepAndClearEmpties)
{
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"file.sdf");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(std::u16string(copy.bstrVal), u"file.sdf");
    // Clearing the source first shows that the copy owns its own characters and does not dangle.
    VariantClear(&source);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(std::u16string(copy.bstrVal), u"file.sdf");
    VariantClear(&copy);

    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    ASSERT_EQ(VariantCopy(&copy, &flag), S_OK);
    EXPECT_EQ(copy.vt, VT_BOOL);
    EXPECT_EQ(copy.boolVal, VARIANT_TRUE);
}

TEST(WideString, Utf8RoundTripAndInvalidBytes)
{
    // The literal is split because the hex escape would otherwise swallow the following b as
    // another digit.
    const std::string text = "Ta\xC3\xA9"
                             "ble \xF0\x9F\x98\x80";
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"Ta\u00E9ble \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFD"
              u"b");
    EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD");
    // A high surrogate with no partner has no UTF-8 form, so U+FFFD is written as EF BF BD.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(WideString, DecimalAndCaseFoldedOrder)
{
    EXPECT_EQ(FormatDecimal(-1), u"-1");
    EXPECT_EQ(FormatDecimal(2147483647), u"2147483647");
    EXPECT_EQ(CompareNoCase(u"abc", u"ABC"), 0);
    EXPECT_LT(CompareNoCase(u"Apple", u"banana"), 0);
    EXPECT_LT(CompareNoCase(u"_x", u"a"), 0); // '_' (0x5F) comes before 'a' once A-Z are folded
    EXPECT_LT(CompareNoCase(u"ab", u"abc"), 0);
}

} // namespace
