// The device window's rows: keyed by serial, arrivals and copies arrive unticked, Delete
// reaches the job at once, Save hands every row over.

#include <gtest/gtest.h>

#include "core/jobs/StorageDeviceRows.h"

namespace {

StorageDevice Device(bool backup, const char* label, const char* drive, const char* serial)
{
    StorageDevice device;
    device.BackupToDevice = backup;
    device.DeviceLabel = label;
    device.DeviceDrive = drive;
    device.DeviceSerial = serial;
    return device;
}

// Rows as "tick label drive serial" for whole-list comparisons.
std::vector<std::string> Texts(const std::vector<StorageDevice>& devices)
{
    std::vector<std::string> texts;
    for (const StorageDevice& d : devices)
        texts.push_back(std::string(d.BackupToDevice ? "x " : "- ") + d.DeviceLabel.utf8_string() + " " +
                        d.DeviceDrive.utf8_string() + " " + d.DeviceSerial.utf8_string());
    return texts;
}

Job JobWith(const char* title, bool onDevice, std::vector<StorageDevice> devices)
{
    Job job;
    job.Title = title;
    job.RunOnDeviceConnected = onDevice;
    job.StorageDevices = std::move(devices);
    return job;
}

TEST(StorageDeviceRows, ArrivalsAreKeyedBySerialAndArriveUnticked)
{
    Job job = JobWith("Photos", true, {Device(true, "STICK", "/media/a/STICK/", "111"), Device(false, "", "/mnt/x/", "222")});
    StorageDeviceRows rows(job);
    EXPECT_EQ(Texts(rows.GetRows()),
              (std::vector<std::string>{"x STICK /media/a/STICK/ 111", "- NO LABEL /mnt/x/ 222"}));

    struct Case {
        const char* name;
        const char* label;
        const char* drive;
        const char* serial;
        size_t row;
        const char* expected;  // the row afterwards
    };
    const Case cases[] = {
        {"known device elsewhere: label and drive replaced, tick kept", "PHOTOS", "/media/b/PHOTOS/", "111", 0,
         "x PHOTOS /media/b/PHOTOS/ 111"},
        {"known device without label: the label goes empty", "", "/media/b/", "111", 0, "x  /media/b/ 111"},
        {"same label and drive, other serial: a row of its own", "PHOTOS", "/media/b/PHOTOS/", "333", 2,
         "- PHOTOS /media/b/PHOTOS/ 333"},
        {"new device without label", "", "/media/c/", "444", 3, "- NO LABEL /media/c/ 444"},
        {"serials compare exactly", "Z", "/media/z/", "0111", 4, "- Z /media/z/ 0111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.AddOrUpdateDeviceRow(c.label, c.drive, c.serial), c.row);
        EXPECT_EQ(Texts({rows.GetRows()[c.row]})[0], c.expected);
    }
    EXPECT_EQ(rows.GetRows().size(), 5u);
    EXPECT_EQ(job.StorageDevices.size(), 2u) << "arrivals reach the job only on Save";
}

TEST(StorageDeviceRows, CopyTakesTheOtherJobsDevicesWithoutTheirTicks)
{
    const std::vector<Job> jobs = {
        JobWith("Off", false, {Device(true, "OFF", "/media/off/", "999")}),
        JobWith("Camera", true, {Device(true, "CARD", "/media/card/", "222"), Device(true, "DISK", "/media/disk/", "333")}),
        JobWith("Empty", true, {}),
        JobWith("camera", true, {Device(true, "LOWER", "/media/lower/", "777")}),
    };
    EXPECT_EQ(StorageDeviceRows::CopySourceTitles(jobs), (std::vector<wxString>{"Camera", "Empty", "camera"}));

    Job job = JobWith("Photos", true, {Device(true, "STICK", "/media/a/", "111"), Device(true, "OLD", "/media/old/", "222")});
    StorageDeviceRows rows(job);
    rows.CopyFrom(jobs, "Camera");
    EXPECT_EQ(Texts(rows.GetRows()), (std::vector<std::string>{"x STICK /media/a/ 111", "x CARD /media/card/ 222",
                                                               "- DISK /media/disk/ 333"}));
    rows.CopyFrom(jobs, "Nobody");
    EXPECT_EQ(rows.GetRows().size(), 3u);
}

TEST(StorageDeviceRows, DeleteReachesTheJobAtOnceSaveHandsOverEveryRow)
{
    Job job = JobWith("Photos", true, {Device(true, "A", "/media/a/", "1"), Device(true, "B", "/media/b/", "2"),
                                       Device(false, "C", "/media/c/", "3")});
    StorageDeviceRows rows(job);
    rows.DeleteRow(1, job);
    EXPECT_EQ(Texts(job.StorageDevices), (std::vector<std::string>{"x A /media/a/ 1", "- C /media/c/ 3"}))
        << "gone from the job even if the window is then cancelled";
    rows.DeleteRow(7, job);
    EXPECT_EQ(rows.GetRows().size(), 2u);

    rows.AddOrUpdateDeviceRow("NEW", "/media/new/", "4");
    rows.AddOrUpdateDeviceRow("A2", "/media/a2/", "1");
    for (size_t row = 0; row < rows.GetRows().size(); ++row)
        rows.SetBackupToDevice(row, false);
    rows.Save(job);
    EXPECT_EQ(Texts(job.StorageDevices),
              (std::vector<std::string>{"- A2 /media/a2/ 1", "- C /media/c/ 3", "- NEW /media/new/ 4"}))
        << "nothing ticked: every registration stored, none for backups";

    rows.DeleteAll(job);
    EXPECT_TRUE(job.StorageDevices.empty());
    EXPECT_TRUE(rows.GetRows().empty());
}

}  // namespace
