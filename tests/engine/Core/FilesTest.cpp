/*
 * Exercises file helpers against a real temporary folder: replacing a file atomically, reading a
 * document, and moving a file aside under a free name. Each test gets its own folder from the
 * fixture, plants the files, links or pipes it needs, calls one helper and then inspects the disk
 * and the reason text.
 */
#include "Engine/Core/Files.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
 protected:
  FilesTest() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and a clock reading keep parallel or repeated runs out of each other's
    // folders.
    _Folder = fs::temp_directory_path() / ("torvan-files-" + std::string(info->name()) + "-" +
                                          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(_Folder);
  }
  // remove_all deletes links themselves and does not follow them, so planted ones cannot reach
  // outside the folder.
  ~FilesTest() override { fs::remove_all(_Folder); }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_Folder)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so names are sorted for comparison.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path _Folder;
};

// A link planted where the temporary used to go, pointing outside, must not be written through.
TEST_F(FilesTest, AnAtomicWriteNeverGoesThroughAPlantedTemporaryLink) {
  const fs::path outside = _Folder / "outside.txt";
  const fs::path file = _Folder / "painted.json";
  Write(outside, "keep me");
  Write(file, "old");
  fs::create_symlink(outside, file.string() + ".tmp");
  std::string why;
  ASSERT_TRUE(WriteFileAtomically(file, "new", why)) << why;
  EXPECT_EQ(Read(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(Read(file), "new");
  // The planted link is still there, and no temporary of the write itself is left behind.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"outside.txt", "painted.json", "painted.json.tmp"}));
}

TEST_F(FilesTest, AnAtomicWriteKeepsTheFilesPermissions) {
  const fs::path file = _Folder / "scene.json";
  Write(file, "old");
  // A new file usually gets its mode from the umask, often 0644. 0640 differs from that, so a lost
  // mode would show.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::string why;
  ASSERT_TRUE(WriteFileAtomically(file, "new", why)) << why;
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FilesTest, OnlyRegularFilesAreReadAsDocuments) {
  Write(_Folder / "plain.json", "{}");
  fs::create_directories(_Folder / "folder.json");
  // Opening a pipe with no writer blocks, so a reader that opened it plainly would hang here
  // instead of failing.
  ASSERT_EQ(::mkfifo((_Folder / "fifo.json").c_str(), 0600), 0);
  fs::create_symlink(_Folder / "plain.json", _Folder / "link.json");
  const struct {
    const char* Name;
    bool Read;
    const char* Why;
  } cases[] = {
      {"plain.json", true, ""},
      {"link.json", true, ""},
      {"folder.json", false, "not a regular file"},
      {"fifo.json", false, "not a regular file"},
      {"missing.json", false, "No such file"},
  };
  for (const auto& c : cases) {
    std::string text;
    std::string why;
    EXPECT_EQ(ReadDocumentFile(_Folder / c.Name, text, why), c.Read) << c.Name;
    // For readable files Why is empty, and an empty text is found in any string, so this checks
    // just the failures.
    EXPECT_NE(why.find(c.Why), std::string::npos) << c.Name << ": " << why;
    if (c.Read) {
      EXPECT_EQ(text, "{}");
    }
  }
}

TEST_F(FilesTest, SettingAsideTakesTheFirstFreeNameAndReplacesNothing) {
  const fs::path file = _Folder / "preferences.json";
  fs::path aside;
  std::string why;
  ASSERT_TRUE(SetFileAside(file, aside, why));
  EXPECT_TRUE(aside.empty()) << "no file, nothing to move";
  fs::create_symlink(_Folder / "nowhere", file.string() + ".corrupt.2");  // dangling, still taken
  // The first round takes .corrupt. The second finds that taken and .corrupt.2 held by the link,
  // so it ends at .corrupt.3. Writing the expected name as content shows which file was moved.
  for (const char* expected : {"preferences.json.corrupt", "preferences.json.corrupt.3"}) {
    Write(file, expected);
    ASSERT_TRUE(SetFileAside(file, aside, why)) << why;
    EXPECT_EQ(aside, _Folder / expected);
    EXPECT_EQ(Read(aside), expected);
  }
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace Engine
