#include "update/update_check.h"
#include "update/version_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace zirn {
namespace {

const std::string kUrl = "https://downloads.example.org/zirn/zirn-device-manager_1.0.1_amd64.deb";

struct VersionRow {
  std::string content;
  VersionVerdict verdict;
  std::optional<std::string> setupUrl;
};

class VersionFileTable : public ::testing::TestWithParam<VersionRow> {};

TEST_P(VersionFileTable, ReadsTheVerdictAndLineTwo) {
  const VersionRow& row = GetParam();
  const VersionFileReading reading = readVersionFile(row.content, "1.0.0");
  EXPECT_EQ(reading.verdict, row.verdict) << row.content;
  EXPECT_EQ(reading.setupUrl, row.setupUrl) << row.content;
}

INSTANTIATE_TEST_SUITE_P(
    VersionExamples, VersionFileTable,
    ::testing::Values(
        VersionRow{"1.0.1\n" + kUrl + "\n", VersionVerdict::Newer, kUrl},
        VersionRow{"1.1\n" + kUrl, VersionVerdict::Newer, kUrl},
        VersionRow{"2\n" + kUrl, VersionVerdict::Newer, kUrl},
        VersionRow{"1.0.0\n" + kUrl, VersionVerdict::NotNewer, kUrl},
        VersionRow{"0.9.9\n" + kUrl, VersionVerdict::NotNewer, kUrl},
        VersionRow{"0.10\n" + kUrl, VersionVerdict::NotNewer, kUrl},
        // The third part is needed and missing; line 2 is still taken.
        VersionRow{"1.0\n" + kUrl, VersionVerdict::Failure, kUrl},
        // "\r\n" line ends: line 1's "\r" is white space, line 2 keeps its own.
        VersionRow{"1.0.0\r\n" + kUrl + "\r\n", VersionVerdict::NotNewer, kUrl + "\r"},
        VersionRow{"1.0.2\r\n" + kUrl + "\r\n", VersionVerdict::Newer, kUrl + "\r"},
        VersionRow{" 1 . 0 .\t3 \n" + kUrl, VersionVerdict::Newer, kUrl},
        VersionRow{"1.0.1", VersionVerdict::Failure, std::nullopt},
        VersionRow{"", VersionVerdict::Failure, std::nullopt},
        VersionRow{"1.x.1\n" + kUrl, VersionVerdict::Failure, kUrl},
        VersionRow{"1.0.1b\n" + kUrl, VersionVerdict::Failure, kUrl},
        VersionRow{"1..1\n" + kUrl, VersionVerdict::Failure, kUrl},
        VersionRow{"v2\n" + kUrl, VersionVerdict::Failure, kUrl},
        // Only the parts needed are read: "x" after a deciding part is never looked at.
        VersionRow{"2.x\n" + kUrl, VersionVerdict::Newer, kUrl},
        VersionRow{"1.0.0.x\n" + kUrl, VersionVerdict::NotNewer, kUrl},
        VersionRow{"99999999999999999999.0.0\n" + kUrl, VersionVerdict::Failure, kUrl},
        // A "\r" alone does not end a line.
        VersionRow{"1.0.1\r" + kUrl, VersionVerdict::Failure, std::nullopt},
        VersionRow{"1.0.1\n\nmore\n", VersionVerdict::Newer, std::string()},
        // A byte order mark before the first line is not part of it; one elsewhere is.
        VersionRow{"\xEF\xBB\xBF" "1.0.1\r\n" + kUrl, VersionVerdict::Newer, kUrl},
        VersionRow{"1.0.1\xEF\xBB\xBF\n" + kUrl, VersionVerdict::Failure, kUrl}));

TEST(VersionFile, MoreThan64KiBIsAFailureWhateverItSays) {
  std::string content = "1.0.1\n" + kUrl + "\n";
  content.resize(kMaxVersionFileBytes, '#');
  EXPECT_EQ(readVersionFile(content, "1.0.0").verdict, VersionVerdict::Newer);
  content.push_back('#');
  const VersionFileReading reading = readVersionFile(content, "1.0.0");
  EXPECT_EQ(reading.verdict, VersionVerdict::Failure);
  EXPECT_EQ(reading.setupUrl, std::nullopt);
}

TEST(VersionFile, AFailureKeepsTheEarlierVerdictButTakesLineTwo) {
  UpdateState state;
  applyVersionFileReading(state, readVersionFile("1.0.1\n" + kUrl, "1.0.0"));
  EXPECT_TRUE(state.updateAvailable);
  applyVersionFileReading(state, readVersionFile("1.0\nhttps://other/setup.deb", "1.0.0"));
  EXPECT_TRUE(state.updateAvailable);
  EXPECT_EQ(state.setupUrl, "https://other/setup.deb");
  applyVersionFileReading(state, readVersionFile("one line", "1.0.0"));
  EXPECT_EQ(state.setupUrl, "https://other/setup.deb");
  applyVersionFileReading(state, readVersionFile("1.0.0\n" + kUrl, "1.0.0"));
  EXPECT_FALSE(state.updateAvailable);
  EXPECT_EQ(state.setupUrl, kUrl);
}

TEST(VersionFile, InstallerTakesTheExtensionOfTheUrlsFileName) {
  const QString temp = QDir::tempPath();
  const struct {
    std::string url;
    QString file;
  } rows[] = {
      {kUrl, "ZIRNDeviceManager.deb"},
      {"https://h/dl/ZIRN-Device-Manager-x86_64.AppImage", "ZIRNDeviceManager.AppImage"},
      {"https://h/dl/zirn.rpm?token=1", "ZIRNDeviceManager.rpm"},
      {"https://h/dl/installer", "ZIRNDeviceManager"},
      {"https://h/dl/", "ZIRNDeviceManager"},
      {"https://h/dl/a.tar.gz", "ZIRNDeviceManager.gz"},
      // Nothing from outside puts odd characters into the local name.
      {"https://h/dl/x.d%20eb", "ZIRNDeviceManager"},
      {"https://h/dl/x.de%2F..%2Fb", "ZIRNDeviceManager"},
  };
  for (const auto& row : rows) EXPECT_EQ(installerPathFor(row.url), temp + "/" + row.file) << row.url;
  EXPECT_EQ(versionFilePath(), temp + "/ZIRNDeviceManager.txt");
}

// In a shared temporary folder another user's copy can be neither replaced
// nor removed; the update files then go to a private folder of this user's.
TEST(VersionFile, AnotherUsersCopyInTheSharedFolderIsLeftAlone) {
  QTemporaryDir shared;
  ASSERT_TRUE(shared.isValid());
  const QByteArray previous = qgetenv("TMPDIR");
  qputenv("TMPDIR", shared.path().toLocal8Bit());
  const QString theirs = shared.filePath("ZIRNDeviceManager.txt");
  QFile(theirs).open(QIODevice::WriteOnly);
  const bool handed_over = ::chown(QFile::encodeName(theirs).constData(), ::getuid() + 1, ::getgid()) == 0;

  const QString own_folder = shared.filePath("zirn-device-manager-" + QString::number(::getuid()));
  const QString version_path = versionFilePath();
  const QString installer_path = installerPathFor(kUrl);
  struct stat folder {};
  const bool folder_made = ::lstat(QFile::encodeName(own_folder).constData(), &folder) == 0;
  qputenv("TMPDIR", previous);
  if (!handed_over) GTEST_SKIP() << "giving a file to another user needs root here";

  EXPECT_EQ(version_path, own_folder + "/ZIRNDeviceManager.txt");
  ASSERT_TRUE(folder_made);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // The installer's name is nobody's yet: it stays in the shared folder.
  EXPECT_EQ(installer_path, shared.filePath("ZIRNDeviceManager.deb"));
}

}  // namespace
}  // namespace zirn
