#include <gtest/gtest.h>

#include "core/common/Utf8.h"
#include "core/jobs/DestinationAccess.h"
#include "core/jobs/Job.h"
#include "tests/support/TestSupport.h"

namespace {

Job JobInto(const fs::path& location)
{
    Job job;
    job.Title = "Fotos";
    job.BackupLocation = FromFsPath(location) + "/";
    return job;
}

// What the job's next backup finds where it writes: the deepest folder of its destination
// that is there decides, whether the job's own folder exists yet or not.
TEST(DestinationAccessTest, TheDeepestFolderThereDecides)
{
    TempDir dir;
    fs::create_directories(dir / "writable");
    fs::create_directories(dir / "prepared/Harbell/Fotos");
    fs::create_directories(dir / "locked");
    fs::create_directories(dir / "inner/Harbell");
    ReadOnlyFolder locked(dir / "locked");
    ReadOnlyFolder inner(dir / "inner/Harbell");
    if (!locked.Ready() || !inner.Ready())
        GTEST_SKIP() << "no folder could be made read-only here";

    struct Case {
        const char* name;
        fs::path location;
        DestinationAccess access;
        const char* named = "";  // the folder a read-only destination's texts name, below the location
    };
    const Case kCases[] = {
        {"writable, the job's folder still to be made", dir / "writable", DestinationAccess::Writable},
        {"writable, the job's folder there", dir / "prepared", DestinationAccess::Writable},
        {"not there", dir / "unplugged", DestinationAccess::Missing},
        {"read-only", dir / "locked", DestinationAccess::ReadOnly},
        {"writable, but its Harbell folder read-only", dir / "inner", DestinationAccess::ReadOnly, "Harbell"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Job job = JobInto(c.location);
        EXPECT_EQ(CheckBackupDestination(job), c.access);
        const std::optional<wxString> warning = ReadOnlyDestinationWarning(job);
        EXPECT_EQ(warning.has_value(), c.access == DestinationAccess::ReadOnly);
        // The texts name the folder that refuses writing, not only the location above it.
        const wxString named = job.BackupLocation + c.named + "\" is read-only";
        if (warning) {
            EXPECT_NE(warning->Find(named), wxNOT_FOUND) << *warning;
        }
        const std::optional<wxString> failure = DestinationFailureText(job);
        EXPECT_EQ(failure.has_value(), c.access != DestinationAccess::Writable);
        if (failure) {
            EXPECT_NE(failure->Find(c.access == DestinationAccess::ReadOnly ? named : "is not available"),
                      wxNOT_FOUND)
                << *failure;
        }
    }
    EXPECT_EQ(CheckBackupDestination(Job{}), DestinationAccess::Missing) << "a job without destination";
    EXPECT_FALSE(ReadOnlyDestinationWarning(Job{}).has_value());
}

}  // namespace
