#pragma once
// What kind of storage holds a folder. Record files may only go to a "fixed"
// drive: a local, non-removable, non-network, non-optical file system.
#include <string>
#include <vector>

enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };

class IDriveProbe {
 public:
  virtual ~IDriveProbe() = default;
  // The type of the file system that holds `path` (or, when it does not exist
  // yet, its nearest existing parent).
  virtual DriveType TypeOf(const std::string& path) const = 0;
  bool IsFixed(const std::string& path) const { return TypeOf(path) == DriveType::Fixed; }
};

// Linux: the mount table and the block devices' "removable" flags.
class CPosixDriveProbe final : public IDriveProbe {
 public:
  struct MountEntry {
    std::string majorMinor;  // "8:1"
    std::string mountPoint;
    std::string fsType;
    std::string source;  // "/dev/sdb1", "server:/export", ...
  };

  // The files are injectable so that tests can describe any machine.
  explicit CPosixDriveProbe(std::string mountInfoPath = "/proc/self/mountinfo", std::string sysRoot = "/sys");
  DriveType TypeOf(const std::string& path) const override;

  static std::vector<MountEntry> ParseMountInfo(const std::string& text);
  // The mount that holds `absolutePath` (already resolved): the longest mount
  // point on a component boundary, the later one on a tie. nullptr if none.
  static const MountEntry* FindMount(const std::vector<MountEntry>& mounts, const std::string& absolutePath);
  // Type of one mount; the "removable" flag is looked up below `sysRoot`.
  static DriveType Classify(const MountEntry& mount, const std::string& sysRoot);

 private:
  std::string m_mountInfoPath;
  std::string m_sysRoot;
};
