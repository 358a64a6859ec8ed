/*
 * Checks CPosixDriveProbe, which reads a mountinfo table, finds the mount that holds a path, and
 * classifies that mount by file system type and by what a /sys tree says about its device. The
 * static parts are tested on strings and on a fake /sys built in a temp folder. TypeOf and IsFixed
 * join these parts, using the table path and /sys root passed to the constructor.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Mount = CPosixDriveProbe::MountEntry;

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(DriveProbe, ParsesMountInfoWithEscapedMountPoints) {
  // The optional fields vary in number before the '-' separator, \040 in a mount point stands for
  // a space, and a line that cannot be parsed is skipped, which leaves three entries.
  const auto mounts = CPosixDriveProbe::ParseMountInfo(
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/op/USB\\040STICK rw,nosuid shared:2 master:3 - vfat /dev/sdb1 rw\n"
      "garbage line\n"
      "41 22 0:50 / /mnt/nas rw - nfs4 server:/export rw\n");
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[1].mountPoint, "/media/op/USB STICK");
  EXPECT_EQ(mounts[1].fsType, "vfat");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
  EXPECT_EQ(mounts[1].majorMinor, "8:17");
  EXPECT_EQ(mounts[2].fsType, "nfs4");
}

TEST(DriveProbe, FindsTheInnermostMountOnAComponentBoundary) {
  const std::vector<Mount> mounts = {
      {"8:1", "/", "ext4", "/dev/sda1"}, {"8:17", "/mnt/usb", "vfat", "/dev/sdb1"},
      {"0:40", "/mnt/usb/inner", "tmpfs", "tmpfs"}, {"8:2", "/mnt/usb", "ext4", "/dev/sda2"}};
  // A match must end on a '/' boundary, so /mnt/usbx falls to the root entry; the longest matching
  // mount point wins.
  EXPECT_EQ(CPosixDriveProbe::FindMount(mounts, "/home/op")->majorMinor, "8:1");
  EXPECT_EQ(CPosixDriveProbe::FindMount(mounts, "/mnt/usbx")->majorMinor, "8:1");
  EXPECT_EQ(CPosixDriveProbe::FindMount(mounts, "/mnt/usb/inner/a")->fsType, "tmpfs");
  // Mounted over: the later entry holds the path.
  EXPECT_EQ(CPosixDriveProbe::FindMount(mounts, "/mnt/usb/a")->majorMinor, "8:2");
  EXPECT_EQ(CPosixDriveProbe::FindMount({}, "/"), nullptr);
}

class DriveClassifyTest : public ::testing::Test {
 protected:
  // A fake /sys: sda fixed, sdb removable with partition sdb1.
  void SetUp() override {
    const fs::path sys = m_sys.Path();
    // removable sits on the whole disk and partition marks a partition, so classifying sdb1 has to
    // reach its parent disk.
    WriteText(sys / "devices/sda/removable", "0\n");
    WriteText(sys / "devices/sda/sda1/partition", "1\n");
    WriteText(sys / "devices/sdb/removable", "1\n");
    WriteText(sys / "devices/sdb/sdb1/partition", "1\n");
    fs::create_directories(sys / "dev/block");
    // dev/block links by major:minor number; class/block links by name and is used when a number
    // is not in dev/block.
    fs::create_directory_symlink(sys / "devices/sda/sda1", sys / "dev/block/8:1");
    fs::create_directory_symlink(sys / "devices/sdb/sdb1", sys / "dev/block/8:17");
    fs::create_directory_symlink(sys / "devices/sdb", sys / "dev/block/8:16");
    fs::create_directories(sys / "class/block");
    fs::create_directory_symlink(sys / "devices/sdb/sdb1", sys / "class/block/sdb1");
  }
  DriveType Classify(const Mount& mount) { return CPosixDriveProbe::Classify(mount, m_sys.Path().string()); }
  CTempDir m_sys;
};

TEST_F(DriveClassifyTest, KindsOfStorage) {
  EXPECT_EQ(Classify({"8:1", "/", "ext4", "/dev/sda1"}), DriveType::Fixed);
  EXPECT_EQ(Classify({"8:17", "/media/s", "vfat", "/dev/sdb1"}), DriveType::Removable);
  EXPECT_EQ(Classify({"8:16", "/media/s", "exfat", "/dev/sdb"}), DriveType::Removable);
  // Number not in /sys (btrfs, device mapper): the source name is looked up.
  EXPECT_EQ(Classify({"0:33", "/media/s", "btrfs", "/dev/sdb1"}), DriveType::Removable);
  // Network file systems count as remote by their type, whatever their source looks like.
  EXPECT_EQ(Classify({"0:50", "/mnt/nas", "nfs4", "server:/export"}), DriveType::Remote);
  EXPECT_EQ(Classify({"0:51", "/mnt/share", "cifs", "//server/share"}), DriveType::Remote);
  EXPECT_EQ(Classify({"0:52", "/mnt/ssh", "fuse.sshfs", "op@host:/"}), DriveType::Remote);
  EXPECT_EQ(Classify({"11:0", "/media/cd", "iso9660", "/dev/sr0"}), DriveType::CdRom);
  EXPECT_EQ(Classify({"0:30", "/tmp", "tmpfs", "tmpfs"}), DriveType::RamDisk);
  EXPECT_EQ(Classify({"0:4", "/proc", "proc", "proc"}), DriveType::Unknown);
  // overlay has no device in /sys, yet it is counted as fixed.
  EXPECT_EQ(Classify({"0:60", "/", "overlay", "overlay"}), DriveType::Fixed);
}

TEST_F(DriveClassifyTest, TypeOfFindsTheMountOfAFolderAndOfAMissingOne) {
  CTempDir stick;
  // The table lists the resolved form of the folder, so the paths asked about match it.
  const std::string stickPath = fs::canonical(stick.Path()).string();
  const fs::path mountInfo = m_sys.Path() / "mountinfo";
  WriteText(mountInfo, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n40 22 8:17 / " + stickPath +
                           " rw - vfat /dev/sdb1 rw\n");
  CPosixDriveProbe probe(mountInfo.string(), m_sys.Path().string());
  EXPECT_EQ(probe.TypeOf(stickPath + "/"), DriveType::Removable);
  EXPECT_FALSE(probe.IsFixed(stickPath + "/not/yet/made/"));  // judged by its nearest parent
  EXPECT_EQ(probe.TypeOf("/"), DriveType::Fixed);
  // The fake /sys lies outside the stick folder, so it falls under the root entry, a fixed ext4
  // disk.
  EXPECT_TRUE(probe.IsFixed(m_sys.Folder()));
  EXPECT_EQ(probe.TypeOf("relative/"), DriveType::NoRootDir);
  // Relative and empty paths have no root to look up.
  EXPECT_EQ(probe.TypeOf(""), DriveType::NoRootDir);

  CPosixDriveProbe noTable((m_sys.Path() / "missing").string(), m_sys.Path().string());
  // With no table, even "/" is Unknown.
  EXPECT_EQ(noTable.TypeOf("/"), DriveType::Unknown);
}

}  // namespace
