/*
 * Checks how CAppDir settles its data, documents, temp and program folders on a POSIX layout. Each
 * test gets a fresh temp root whose home subfolder serves as HOME. The environment is read only
 * through the lookup that Env builds from m_env, so nothing from the real environment gets in.
 * Init takes a create flag, two names to append to the data home, and that lookup; every folder it
 * gives ends in '/', and a folder it cannot settle comes back as the empty string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/app_dir.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class AppDirTest : public testing::Test {
 protected:
  CTempDir m_root;
  // std::less<> lets find take the lookup's string_view without building a string.
  std::map<std::string, std::string, std::less<>> m_env;

  CAppDir::EnvLookup Env() {
    return [this](std::string_view name) -> std::optional<std::string> {
      auto it = m_env.find(name);
      if (it == m_env.end()) return std::nullopt;
      return it->second;
    };
  }
  // Folder() must end in a separator, since the expected paths join it directly to "home".
  std::string Home() const { return m_root.Folder() + "home"; }
  void SetUp() override {
    fs::create_directories(Home());
    m_env["HOME"] = Home();
  }
};

TEST_F(AppDirTest, CreatesDataFolderLevelByLevel) {
  CAppDir dir;
  dir.Init(true, "OstrelApps", "KarvoUnit", Env());
  // With no XDG_DATA_HOME, the data home defaults to a folder under HOME, and each of the two
  // names becomes one folder level.
  EXPECT_EQ(dir.DataFolder(), Home() + "/.local/share/OstrelApps/KarvoUnit/");
  EXPECT_TRUE(dir.DataFolderReady());
  EXPECT_TRUE(fs::is_directory(dir.DataFolder()));
}

TEST_F(AppDirTest, DataHomeFromEnvironmentAndNoCreationWithoutFlag) {
  m_env["XDG_DATA_HOME"] = m_root.Folder() + "data";
  CAppDir dir;
  dir.Init(false, "OstrelApps", "KarvoUnit", Env());
  EXPECT_EQ(dir.DataFolder(), m_root.Folder() + "data/OstrelApps/KarvoUnit/");
  EXPECT_FALSE(dir.DataFolderReady());
  // Without the create flag, the path is still worked out, but nothing is made on disk.
  EXPECT_FALSE(fs::exists(m_root.Folder() + "data"));
}

TEST_F(AppDirTest, DataFolderThatCannotBeCreatedIsEmpty) {
  // A regular file where the data home should be makes creation fail, and the folder is then given
  // as empty rather than as an unusable path.
  std::ofstream(m_root.Folder() + "blocker") << "a file, not a folder";
  m_env["XDG_DATA_HOME"] = m_root.Folder() + "blocker";
  CAppDir dir;
  dir.Init(true, "OstrelApps", "KarvoUnit", Env());
  EXPECT_EQ(dir.DataFolder(), "");
  EXPECT_FALSE(dir.DataFolderReady());
}

TEST_F(AppDirTest, NamesThatLeaveTheDataHomeAreIgnored) {
  CAppDir dir;
  dir.Init(true, "..", "../../x", Env());
  EXPECT_EQ(dir.DataFolder(), "");
  EXPECT_FALSE(fs::exists(Home() + "/.local/x"));
}

struct DocumentsCase {
  const char* name;
  std::map<std::string, std::string> env;  // "{root}" is replaced by the temp folder
  std::string userDirsLine;                // written to {root}home/.config/user-dirs.dirs
  std::string expected;
};

void PrintTo(const DocumentsCase& c, std::ostream* os) { *os << c.name; }

class DocumentsFolder : public AppDirTest, public testing::WithParamInterface<DocumentsCase> {};

TEST_P(DocumentsFolder, FollowsXdgRules) {
  const auto& c = GetParam();
  // Replaces every {root} with the temp root, in the environment values and in the expected path
  // alike.
  auto expand = [&](std::string s) {
    for (auto p = s.find("{root}"); p != std::string::npos; p = s.find("{root}"))
      s.replace(p, 6, m_root.Folder());
    return s;
  };
  for (const auto& [k, v] : c.env) m_env[k] = expand(v);
  if (!c.userDirsLine.empty()) {
    fs::create_directories(Home() + "/.config");
    std::ofstream(Home() + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       << c.userDirsLine << "\n";
  }
  CAppDir dir;
  dir.Init(false, "", "", Env());
  // The rows show the order: an absolute XDG_DOCUMENTS_DIR from the environment, then
  // user-dirs.dirs with $HOME expanded, then Documents under HOME; a relative environment value is
  // passed over.
  EXPECT_EQ(dir.DocumentsFolder(), expand(c.expected));
  EXPECT_EQ(dir.DataFolder(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsFolder,
    testing::Values(
        DocumentsCase{"Default", {}, "", "{root}home/Documents/"},
        DocumentsCase{"UserDirsWithHome", {}, "XDG_DOCUMENTS_DIR=\"$HOME/書類\"", "{root}home/書類/"},
        DocumentsCase{"UserDirsAbsolute", {}, "XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs/"},
        DocumentsCase{"Environment", {{"XDG_DOCUMENTS_DIR", "/data/d"}}, "XDG_DOCUMENTS_DIR=\"/x\"",
                      "/data/d/"},
        DocumentsCase{"RelativeEnvironmentIgnored", {{"XDG_DOCUMENTS_DIR", "rel"}}, "",
                      "{root}home/Documents/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDirTest, TempFolderFromTmpdirElseTmp) {
  CAppDir dir;
  dir.Init(false, "", "", Env());
  EXPECT_EQ(dir.TempFolder(), "/tmp/");
  m_env["TMPDIR"] = m_root.Folder() + "t/../t";
  fs::create_directories(m_root.Folder() + "t");
  // Init can run again on the same object and re-reads the lookup; TMPDIR is canonicalised, so
  // t/../t becomes t.
  dir.Init(false, "", "", Env());
  EXPECT_EQ(dir.TempFolder(), fs::canonical(m_root.Path() / "t").string() + "/");
}

TEST_F(AppDirTest, ProgramPathAndFolder) {
  CAppDir dir;
  dir.Init(false, "", "", Env());
  ASSERT_FALSE(dir.ProgramPath().empty());
  EXPECT_EQ(dir.ProgramPath().front(), '/');
  EXPECT_TRUE(fs::is_regular_file(dir.ProgramPath()));
  EXPECT_EQ(dir.ProgramFolder().back(), '/');
  // rfind from position 0 acts as a starts-with test: the folder is a prefix of the path.
  EXPECT_EQ(dir.ProgramPath().rfind(dir.ProgramFolder(), 0), 0u);
}

}  // namespace
