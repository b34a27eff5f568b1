#pragma once

// Columns of the Jobs page's job list, counted from 0: icon and title, description, next
// activity, its type, active schedule, status.
constexpr int kNextActivityColumn = 2;
constexpr int kNextActivityTypeColumn = 3;
constexpr int kJobStatusColumn = 5;
