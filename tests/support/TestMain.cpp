// Every test program starts the toolkit's base library (strings, dates, XML, streams).
#include <gtest/gtest.h>
#include <wx/init.h>

#include "core/common/Utf8.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    UseUtf8FileNames();
    return RUN_ALL_TESTS();
}
