#pragma once

#include "core/jobs/JobCommands.h"

// Columns of the Jobs page's job list, counted from 0: icon and title, description, next
// activity, its type, active schedule, status.
constexpr int kJobTitleColumn = 0;
constexpr int kJobDescriptionColumn = 1;
constexpr int kNextActivityColumn = 2;
constexpr int kNextActivityTypeColumn = 3;
constexpr int kActiveScheduleColumn = 4;
constexpr int kJobStatusColumn = 5;

// The cell of the job list that a column shows; any other column, or none (-1), is Other.
constexpr JobListCell JobListCellOfColumn(int column)
{
    return column == kJobTitleColumn         ? JobListCell::Title
           : column == kJobDescriptionColumn ? JobListCell::Description
                                             : JobListCell::Other;
}
