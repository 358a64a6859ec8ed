/*
 * Tests the settings document against a per-user store redirected into the test's temporary
 * folder. The tests cover defaults on an empty store, loading stored values and falling back on
 * malformed ones, which keys a save writes, and failed writes. They also cover the remembered last
 * setup. Each test writes or reads keys directly through QSettings, then constructs a document and
 * calls OnNewDocument to load them.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>
#include <fstream>

#include "platform/karvo_doc.h"
#include "support/temp_dir.h"

namespace {

// Points the per-user settings at a temporary folder for each test.
class KarvoDocTest : public testing::Test {
 protected:
  CTempDir m_dir;
  void SetUp() override { UseSettingsFolder(m_dir.Folder() + "config"); }
  static void UseSettingsFolder(const std::string& folder) {
    // This redirects the native-format user scope, so the helpers below and the document's reads
    // land in the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder));
  }
  static void Put(const QString& key, const QVariant& value) {
    // These are the same organisation and application names as the document's store, so values put
    // here are the ones the document reads.
    QSettings s("OstrelApps", "Karvo");
    s.setValue(key, value);
  }
  static QVariant Get(const QString& key) {
    QSettings s("OstrelApps", "Karvo");
    return s.value(key);
  }
};

TEST_F(KarvoDocTest, EmptyStoreGivesDefaultsAndDocumentsFolder) {
  // The argument is the documents folder, which becomes the save folder when none is stored.
  CKarvoDoc doc("/home/u/Documents/");
  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(doc.ApOpt(), SApOpt{});
  EXPECT_EQ(doc.SpdWarnLvl(), 80);
  EXPECT_EQ(doc.SplLnColor(), 0x0000FFFFu);
  EXPECT_EQ(doc.SplLnThick(), 3);
  EXPECT_EQ(doc.SplMoveStep(), 5);
  EXPECT_EQ(doc.SplSizeStep(), 5);
  EXPECT_EQ(doc.SaveFolder(), "/home/u/Documents/");
  EXPECT_EQ(doc.ReadDispWid(), 0);
}

TEST_F(KarvoDocTest, StoredValuesAreLoaded) {
  Put("ApOpt/SpdWarnLvl", 65);
  Put("ApOpt/SplLnThick", 1);
  Put("ApOpt/SplMoveStep", 2);
  Put("ApOpt/SplSizeStep", 4);
  // A colour is stored as four bytes in the order MakeColorRef takes its three components,
  // followed by a zero byte.
  Put("ApOpt/SplLnColor", QByteArray("\x11\x22\x33\x00", 4));
  // A folder name with non-ASCII characters must load unchanged.
  Put("Param/SaveFolder", QString::fromUtf8("/data/記録/"));
  CKarvoDoc doc("/home/u/Documents/");
  doc.OnNewDocument();
  EXPECT_EQ(doc.SpdWarnLvl(), 65);
  EXPECT_EQ(doc.SplLnThick(), 1);
  EXPECT_EQ(doc.SplMoveStep(), 2);
  EXPECT_EQ(doc.SplSizeStep(), 4);
  EXPECT_EQ(doc.SplLnColor(), MakeColorRef(0x11, 0x22, 0x33));
  EXPECT_EQ(doc.SaveFolder(), "/data/記録/");
}

TEST_F(KarvoDocTest, NonNumericIntegerGivesDefault) {
  // A value that does not parse as a number falls back to the default, not to 0.
  Put("ApOpt/SpdWarnLvl", "eighty");
  CKarvoDoc doc;
  doc.OnNewDocument();
  EXPECT_EQ(doc.SpdWarnLvl(), 80);
}

struct ColorCase {
  const char* name;
  QVariant stored;
  ColorRef expected;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

class ColorValue : public KarvoDocTest, public testing::WithParamInterface<ColorCase> {};

// Only a four-byte array is read as a colour; three, five or no bytes, or an integer, all give the
// default.
TEST_P(ColorValue, OnlyFourBytesAreAColour) {
  Put("ApOpt/SplLnColor", GetParam().stored);
  CKarvoDoc doc;
  doc.OnNewDocument();
  EXPECT_EQ(doc.SplLnColor(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ColorValue,
    testing::Values(ColorCase{"ThreeBytes", QByteArray("\xFF\x00\x00", 3), 0x0000FFFF},
                    ColorCase{"FourBytes", QByteArray("\xFF\x00\x00\x00", 4), 0x000000FF},
                    ColorCase{"FiveBytes", QByteArray("\xFF\x00\x00\x00\x00", 5), 0x0000FFFF},
                    ColorCase{"Empty", QByteArray(), 0x0000FFFF},
                    ColorCase{"IntegerNotBinary", QVariant(255), 0x0000FFFF}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KarvoDocTest, SaveWritesApOptOnlyAndColourAsFourBytes) {
  Put("Param/SaveFolder", "/kept/");
  Put("ApOpt/DispWid", 2560);
  CKarvoDoc doc;
  doc.OnNewDocument();
  const SApOpt values{70, 0, MakeColorRef(0x10, 0x20, 0x30), 2, 1, 3};
  ASSERT_TRUE(doc.SaveSettings(values));
  // A save also updates the in-memory options, not only the store.
  EXPECT_EQ(doc.ApOpt(), values);

  // A save leaves the save folder and the display width as stored, even though DispWid sits in the
  // ApOpt group.
  EXPECT_EQ(Get("Param/SaveFolder").toString(), "/kept/");
  EXPECT_EQ(Get("ApOpt/DispWid").toInt(), 2560);
  EXPECT_EQ(Get("ApOpt/SplLnColor").toByteArray(), QByteArray("\x10\x20\x30\x00", 4));

  // A second document reads back exactly what was saved, which shows the save reached the store.
  CKarvoDoc reread;
  reread.OnNewDocument();
  EXPECT_EQ(reread.ApOpt(), values);
  EXPECT_EQ(reread.SaveFolder(), "/kept/");
}

TEST_F(KarvoDocTest, SaveFolderAndDispWidWrittenOnRequest) {
  CKarvoDoc doc("/docs/");
  doc.OnNewDocument();
  // The save folder and display width are written only through their own calls.
  ASSERT_TRUE(doc.WriteSaveFolder("/media/usb/記録/"));
  ASSERT_TRUE(doc.WriteDispWid(2304));
  CKarvoDoc reread("/docs/");
  reread.OnNewDocument();
  EXPECT_EQ(reread.SaveFolder(), "/media/usb/記録/");
  EXPECT_EQ(reread.ReadDispWid(), 2304);
}

TEST_F(KarvoDocTest, UnwritableStoreIsReported) {
  // A file placed where the settings folder's parent should be makes the store unwritable, so both
  // writes must report false.
  std::ofstream(m_dir.Folder() + "blocker") << "a file where a folder should be";
  UseSettingsFolder(m_dir.Folder() + "blocker/config");
  CKarvoDoc doc;
  doc.OnNewDocument();
  EXPECT_FALSE(doc.SaveSettings(SApOpt{}));
  EXPECT_FALSE(doc.WriteSaveFolder("/x/"));
}

TEST_F(KarvoDocTest, AFolderStoredWithoutItsSeparatorGetsItInMemoryOnly) {
  Put("Param/SaveFolder", "/media/usb/records");
  CKarvoDoc doc("/docs/");
  doc.OnNewDocument();
  // The missing separator is added on load, but the stored value is not rewritten.
  EXPECT_EQ(doc.SaveFolder(), "/media/usb/records/");
  EXPECT_EQ(Get("Param/SaveFolder").toString(), "/media/usb/records") << "the store is left as it is";
}

TEST_F(KarvoDocTest, TheLastSetupIsKeptAndATextCp932CannotHoldIsRefused) {
  CKarvoDoc doc("/docs/");
  doc.OnNewDocument();
  EXPECT_EQ(doc.LastSetup(), SLastSetup{}) << "the first start ever: no texts, 40.0 mm";
  EXPECT_DOUBLE_EQ(doc.LastSetup().holeDiameterMm, 40.0);
  const SLastSetup kept{"県道12号 法面", "山田", 66.5};
  // A text that CP932 can hold, kanji included, is accepted and kept.
  ASSERT_TRUE(doc.WriteLastSetup(kept));
  // One character outside CP932 makes the whole write fail, leaving both memory and the store on
  // the previous setup.
  EXPECT_FALSE(doc.WriteLastSetup({"emoji \U0001F600", "x", 50.0})) << "refused, never altered";
  EXPECT_EQ(doc.LastSetup(), kept);
  CKarvoDoc reread("/docs/");
  reread.OnNewDocument();
  EXPECT_EQ(reread.LastSetup(), kept);
  EXPECT_FALSE(Get("LastSetup/HoleNumber").isValid()) << "the hole number is never kept";

  // Values edited into the store by hand are checked on load. An unencodable job name reads as
  // empty and a non-numeric diameter as 40.0, while a valid operator name still loads.
  Put("LastSetup/JobName", QString::fromUtf8("\U0001F600"));  // written by hand: not offered
  Put("LastSetup/HoleDiam", "wide");
  CKarvoDoc damaged("/docs/");
  damaged.OnNewDocument();
  EXPECT_EQ(damaged.LastSetup().jobName, "");
  EXPECT_EQ(damaged.LastSetup().operatorName, "山田");
  EXPECT_DOUBLE_EQ(damaged.LastSetup().holeDiameterMm, 40.0);
}

}  // namespace
