#include "engine/sales_id.h"

#include <cstring>

#include "tests/check.h"

TEST(FindsTheSalesIdInTheInstallerFileNameOnly) {
    // found false means: no sales id, nothing is written.
    struct Case { int line; const char16_t* path; bool found; const char16_t* id; };
    const Case cases[] = {
        {__LINE__, u"C:\\dl\\setup+1234.exe", true, u"1234"},
        {__LINE__, u"C:\\dl\\kelvor_setup.exe", false, u""},
        {__LINE__, u"C:\\dl\\setup+.exe", false, u""},                       // empty id
        {__LINE__, u"C:\\dl\\setup+abc.def.exe", true, u"abc.def"},          // the last "." ends it
        {__LINE__, u"C:\\a+b\\setup.exe", false, u""},                       // "+" only in a folder name
        {__LINE__, u"C:\\a+b\\setup+7.exe", true, u"7"},
        {__LINE__, u"C:\\dl\\a+b+c.exe", true, u"b+c"},                      // the first "+" starts it
        {__LINE__, u"C:\\dl\\+5.exe", true, u"5"},
        {__LINE__, u"C:\\dl.v2\\setup+42", false, u""},                      // the only "." is before the "+"
        {__LINE__, u"C:\\dl\\setup+42.", true, u"42"},
        {__LINE__, u"setup+9.exe", true, u"9"},                              // no folder at all
        {__LINE__, u"C:\\下载\\安装+凯沃.exe", true, u"凯沃"},
        {__LINE__, u"C:\\乗+1\\setup.exe", false, u""},                     // 乗 is 81 5C in code page 936
        {__LINE__, u"", false, u""},
    };
    for (const Case& c : cases) {
        std::u16string id = u"unchanged";
        const bool found = FindSalesId(c.path, &id);
        CHECK_AT(c.line, found == c.found);
        CHECK_AT(c.line, id == (c.found ? std::u16string(c.id) : u"unchanged"));
    }
}

TEST(WritesNoMoreOfTheEncoderOutputThanItsBuffer) {
    char output[500] = {};
    memcpy(output, "31323334", 8);
    struct Case { int line; uint32_t reported; size_t expected; };
    const Case cases[] = {
        {__LINE__, 8, 8},
        {__LINE__, 0, 0},
        {__LINE__, 500, 500},
        {__LINE__, 501, 500},           // would read past the buffer
        {__LINE__, 0xFFFFFFFFu, 500},   // a negative length, seen as unsigned
    };
    for (const Case& c : cases) CHECK_AT(c.line, EncodedBytesToWrite(output, sizeof output, c.reported) == c.expected);

    output[0] = '\0';  // empty output: nothing is written whatever the length says
    CHECK(EncodedBytesToWrite(output, sizeof output, 8) == 0);
}
