// One main program per user: the lock file, held across processes.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/InstanceLock.h"
#include "platform/fake/FakeInstanceLock.h"
#include "tests/support/TestSupport.h"

namespace {

template <class T>
class InstanceLockContract : public ::testing::Test {
protected:
    TempDir m_dir;
    T m_lock;
};

using InstanceLocks = ::testing::Types<FileInstanceLock, FakeInstanceLock>;
TYPED_TEST_SUITE(InstanceLockContract, InstanceLocks);

TYPED_TEST(InstanceLockContract, AFreeLockIsTakenAndKeptUntilReleased)
{
    const std::string path = (this->m_dir / "Harbell3.lock").string();
    EXPECT_TRUE(this->m_lock.TryAcquire(path));
    EXPECT_TRUE(this->m_lock.TryAcquire(path));  // already held by this process
    this->m_lock.Release();
    this->m_lock.Release();  // twice is harmless
    EXPECT_TRUE(this->m_lock.TryAcquire(path));
    this->m_lock.Release();
}

TEST(FileInstanceLock, HeldByAnotherProcessUntilItEnds)
{
    TempDir dir;
    const std::string path = (dir / "Harbell3.lock").string();
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileInstanceLock held;
        const char answer = held.TryAcquire(path) ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        char byte;
        (void)::read(finish[0], &byte, 1);
        ::_exit(0);  // the lock goes with the process, released or not
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    FileInstanceLock second;
    EXPECT_FALSE(second.TryAcquire(path));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    (void)::write(finish[1], "x", 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(second.TryAcquire(path));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        ::close(fd);
}

TEST(FileInstanceLock, TwoHoldersInOneProcessExcludeEachOther)
{
    TempDir dir;
    const std::string path = (dir / "Harbell3.lock").string();
    FileInstanceLock first, second;
    EXPECT_TRUE(first.TryAcquire(path));
    EXPECT_FALSE(second.TryAcquire(path));
    first.Release();
    EXPECT_TRUE(second.TryAcquire(path));
}

TEST(FileInstanceLock, NoLockFilePossibleMeansNoGuard)
{
    TempDir dir;
    FileInstanceLock lock;
    EXPECT_TRUE(lock.TryAcquire((dir / "missing" / "Harbell3.lock").string()));
}

TEST(FakeInstanceLock, HeldElsewhereAsTheTestSays)
{
    FakeInstanceLock lock;
    lock.SetHeldElsewhere(true);
    EXPECT_FALSE(lock.TryAcquire("/x"));
    EXPECT_FALSE(lock.IsHeld());
    lock.SetHeldElsewhere(false);
    EXPECT_TRUE(lock.TryAcquire("/y"));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(lock.Paths(), (std::vector<std::string>{"/x", "/y"}));
}

}  // namespace
