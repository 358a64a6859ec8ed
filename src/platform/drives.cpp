/*
 * Tells what kind of storage holds a path on Linux by reading the mount table and the block
 * devices' flags under sysfs. TypeOf resolves the path, climbing to the nearest existing parent,
 * reads the whole mount table, parses it with ParseMountInfo, picks the deepest covering mount
 * with FindMount and hands it to Classify. Classify decides by file-system type name first, then
 * by the shape of the mount's source, and only then asks a block device's removable flag to split
 * Removable from Fixed. The table is read again on each TypeOf call.
 */
#include "platform/drives.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kRemoteTypes[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p", "lustre",
    "gfs2", "ocfs2", "davfs", "coda", "fuse.sshfs", "sshfs", "fuse.davfs2", "fuse.rclone",
    "fuse.s3fs", "fuse.gvfsd-fuse", "fuse.glusterfs", "fuse.cephfs"};
constexpr const char* kOpticalTypes[] = {"iso9660", "udf"};
constexpr const char* kRamTypes[] = {"tmpfs", "ramfs"};
// Kernel pseudo file systems give Unknown, so a folder on them is never counted as Fixed.
constexpr const char* kPseudoTypes[] = {
    "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "debugfs", "securityfs", "pstore",
    "bpf", "tracefs", "mqueue", "hugetlbfs", "autofs", "configfs", "fusectl", "binfmt_misc",
    "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs"};

// Exact, case-sensitive match of the whole type name; a linear scan.
template <std::size_t N>
bool OneOf(const std::string& value, const char* const (&list)[N]) {
  return std::find_if(std::begin(list), std::end(list), [&](const char* item) { return value == item; }) !=
         std::end(list);
}

// Mount points in mountinfo have space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed by three octal digits, the first 0-3 (so at most 255), is decoded;
    // e.g. "\040" gives 4*8 = 32, a space. Anything else is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' && text[i + 2] <= '7' &&
        text[i + 3] >= '0' && text[i + 3] <= '7') {
      out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool ReadFirstLine(const std::string& path, std::string& line) {
  std::ifstream in(path);
  return static_cast<bool>(std::getline(in, line));
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The block device's "removable" flag; a partition takes it from its disk.
bool IsRemovableDevice(const std::string& deviceDir) {
  char resolved[PATH_MAX];
  if (realpath(deviceDir.c_str(), resolved) == nullptr) return false;
  std::string dir = resolved;
  struct stat info {};
  if (stat((dir + "/partition").c_str(), &info) == 0) dir = dir.substr(0, dir.find_last_of('/'));
  std::string flag;
  return ReadFirstLine(dir + "/removable", flag) && flag == "1";
}

}  // namespace

CPosixDriveProbe::CPosixDriveProbe(std::string mountInfoPath, std::string sysRoot)
    : m_mountInfoPath(std::move(mountInfoPath)), m_sysRoot(std::move(sysRoot)) {}

std::vector<CPosixDriveProbe::MountEntry> CPosixDriveProbe::ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    std::string part;
    while (fields >> part) parts.push_back(part);
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    // Optional fields vary in number, so the "-" separator is searched for. Example "25 1 8:1 /
    // /data rw - ext4 /dev/sda1 rw" gives "8:1", "/data", "ext4" and "/dev/sda1". Lines with fewer
    // than six fields before "-" or fewer than two after it are skipped.
    if (parts.size() < 5 || dash == parts.end() || dash - parts.begin() < 6 || parts.end() - dash < 3) continue;
    MountEntry entry;
    entry.majorMinor = parts[2];
    entry.mountPoint = Unescape(parts[4]);
    entry.fsType = *(dash + 1);
    entry.source = Unescape(*(dash + 2));
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

const CPosixDriveProbe::MountEntry* CPosixDriveProbe::FindMount(const std::vector<MountEntry>& mounts,
                                                                const std::string& absolutePath) {
  const MountEntry* best = nullptr;
  for (const MountEntry& mount : mounts) {
    const std::string& point = mount.mountPoint;
    // The prefix must end on a component boundary, so "/data" holds "/data/x" but not "/database".
    const bool holds = point == "/" ||
                       (absolutePath.compare(0, point.size(), point) == 0 &&
                        (absolutePath.size() == point.size() || absolutePath[point.size()] == '/'));
    // With ">=" a later entry of equal length wins, so a mount stacked on the same point replaces
    // the one below it.
    if (holds && (best == nullptr || point.size() >= best->mountPoint.size())) best = &mount;
  }
  return best;
}

DriveType CPosixDriveProbe::Classify(const MountEntry& mount, const std::string& sysRoot) {
  const std::string& type = mount.fsType;
  if (OneOf(type, kRemoteTypes)) return DriveType::Remote;
  if (OneOf(type, kOpticalTypes)) return DriveType::CdRom;
  if (OneOf(type, kRamTypes)) return DriveType::RamDisk;
  if (OneOf(type, kPseudoTypes)) return DriveType::Unknown;
  // A FUSE mount whose source has a colon, like "host:/path", counts as Remote, as does a
  // "//server/share" source below.
  if (type.rfind("fuse.", 0) == 0 && mount.source.find(':') != std::string::npos) return DriveType::Remote;
  if (mount.source.find("//") == 0) return DriveType::Remote;

  // A block device behind the mount: its removable flag decides.
  const std::string byNumber = sysRoot + "/dev/block/" + mount.majorMinor;
  if (IsDirectory(byNumber)) return IsRemovableDevice(byNumber) ? DriveType::Removable : DriveType::Fixed;
  if (mount.source.rfind("/dev/", 0) == 0) {
    const std::string byName = sysRoot + "/class/block/" + mount.source.substr(mount.source.find_last_of('/') + 1);
    if (IsDirectory(byName)) return IsRemovableDevice(byName) ? DriveType::Removable : DriveType::Fixed;
  }
  // No block device (overlay, btrfs subvolume, zfs, ...): local storage.
  return DriveType::Fixed;
}

DriveType CPosixDriveProbe::TypeOf(const std::string& path) const {
  if (path.empty() || path[0] != '/') return DriveType::NoRootDir;
  // A folder that does not exist yet lives where its nearest parent lives.
  std::string probe = path;
  char resolved[PATH_MAX];
  // Trailing slashes are dropped and the last part cut until realpath succeeds: "/a/b/c" tries
  // "/a/b", then "/a", then "/". If even "/" fails, NoRootDir. `resolved` then holds the resolved
  // existing ancestor.
  while (realpath(probe.c_str(), resolved) == nullptr) {
    while (probe.size() > 1 && probe.back() == '/') probe.pop_back();
    const std::size_t slash = probe.find_last_of('/');
    if (slash == std::string::npos || probe == "/") return DriveType::NoRootDir;
    probe = slash == 0 ? "/" : probe.substr(0, slash);
  }
  std::ifstream in(m_mountInfoPath);
  // An unreadable mount table gives Unknown rather than a guess.
  if (!in) return DriveType::Unknown;
  std::stringstream text;
  text << in.rdbuf();
  const std::vector<MountEntry> mounts = ParseMountInfo(text.str());
  // The resolved path is used, so a symlinked folder is classified by the mount of its target.
  const MountEntry* mount = FindMount(mounts, resolved);
  if (mount == nullptr) return DriveType::Unknown;
  return Classify(*mount, m_sysRoot);
}
