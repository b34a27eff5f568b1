// Which cell of the job list a column shows, and so what a double click on it does.

#include <gtest/gtest.h>

#include "interface/common/JobListColumns.h"

namespace {

TEST(JobListColumnsTest, ActivationByColumn)
{
    EXPECT_EQ(ActivationCommandForCell(JobListCellOfColumn(0)), ActivationCommand::Rename);
    EXPECT_EQ(ActivationCommandForCell(JobListCellOfColumn(1)), ActivationCommand::EditDescription);
    for (int column : {-1, 2, 3, 4, 5})
        EXPECT_EQ(ActivationCommandForCell(JobListCellOfColumn(column)), ActivationCommand::Edit) << column;
}

}  // namespace
