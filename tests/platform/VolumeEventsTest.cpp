// Storage-volume arrivals: the serial a filesystem UUID stands for, the UUID read from a
// real FAT image, and a real mount of that image reported by GIO's volume monitor.

#include <glib.h>
#include <sys/mount.h>

#include <gtest/gtest.h>

#include "platform/VolumeEvents.h"
#include "platform/fake/FakeVolumeEvents.h"
#include "tests/support/MockLogind.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(VolumeSerial, FromFilesystemUuids)
{
    struct Case {
        const char* uuid;
        const char* serial;
    };
    const Case cases[] = {
        {"ABCD-1234", "2882343476"},        // FAT: the serial in hex
        {"abcd-1234", "2882343476"},
        {"0000-0001", "1"},
        {"FFFF-FFFF", "4294967295"},
        {"0123456789ABCDEF", "2309737967"},  // NTFS: the low 32 bits (89ABCDEF)
        {"3f1a2b3c-4d5e-6f70-8192-a3b4c5d6e7f8", ""},  // ext4 and the like carry no such serial
        {"ABCD-12G4", ""},
        {"ABCD1234", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeSerialFromUuid(c.uuid), c.serial) << c.uuid;
}

class FatImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTool("mkfs.vfat"))
            GTEST_SKIP() << "mkfs.vfat is needed (dosfstools, scripts/deps.sh)";
        m_image = m_dir / "stick.img";
        ASSERT_EQ(RunTool({"truncate", "-s", "2M", m_image.string()}).exitCode, 0);
        const ToolResult made = RunTool({"mkfs.vfat", "-i", "ABCD1234", "-n", "STICK", m_image.string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }

    TempDir m_dir;
    fs::path m_image;
};

TEST_F(FatImage, UuidIsReadFromTheFilesystem)
{
    EXPECT_EQ(ReadFilesystemUuid(m_image.string()), "ABCD-1234");
    EXPECT_EQ(VolumeSerialFromUuid(ReadFilesystemUuid(m_image.string())), "2882343476");
    EXPECT_EQ(ReadFilesystemUuid((m_dir / "missing.img").string()), "");
    WriteFile(m_dir / "plain.bin", std::string(4096, 'x'));
    EXPECT_EQ(ReadFilesystemUuid((m_dir / "plain.bin").string()), "");
}

// Mounting needs a loop device and the right to mount; where the machine gives neither,
// the test says so and skips.
TEST_F(FatImage, AMountedImageArrivesWithItsSerial)
{
    const ToolResult loop = RunTool({"losetup", "--find", "--show", m_image.string()});
    if (loop.exitCode != 0)
        GTEST_SKIP() << "no loop device: " << loop.output;
    const std::string device = loop.output.substr(0, loop.output.find('\n'));
    const fs::path mountPoint = m_dir / "mnt";
    fs::create_directories(mountPoint);

    std::vector<ArrivedVolume> arrived;
    GioVolumeEvents events;
    ASSERT_TRUE(events.Start([&](const ArrivedVolume& volume) { arrived.push_back(volume); }));
    const bool mounted = ::mount(device.c_str(), mountPoint.c_str(), "vfat", 0, nullptr) == 0;
    if (!mounted) {
        RunTool({"losetup", "-d", device});
        GTEST_SKIP() << "the image cannot be mounted here";
    }
    const bool seen = WaitForCondition([&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        for (const ArrivedVolume& volume : arrived)
            if (volume.MountPath == mountPoint.string())
                return true;
        return false;
    });
    ::umount(mountPoint.c_str());
    RunTool({"losetup", "-d", device});
    events.Stop();
    ASSERT_TRUE(seen) << "mount-added for " << mountPoint;
    for (const ArrivedVolume& volume : arrived)
        if (volume.MountPath == mountPoint.string()) {
            EXPECT_EQ(volume.Serial, "2882343476");
        }
}

TEST(FakeVolumeEvents, DeliversOnlyWhileStarted)
{
    FakeVolumeEvents events;
    int calls = 0;
    events.Arrive({"/media/stick", "STICK", "1"});
    ASSERT_TRUE(events.Start([&](const ArrivedVolume&) { ++calls; }));
    events.Arrive({"/media/stick", "STICK", "1"});
    events.Stop();
    events.Arrive({"/media/stick", "STICK", "1"});
    EXPECT_EQ(calls, 1);
}

}  // namespace
