/*
 * Keeps the program's settings in QSettings under the groups ApOpt and Param. Each read or write
 * opens a new QSettings through OpenSettings, and each write ends with Flush, whose sync and
 * status check give its result. OnNewDocument loads the options and the save folder, falling back
 * to the documents folder. Colours are stored as four little-endian bytes.
 */
#include "app/karvo_doc.h"

#include <QByteArray>
#include <QSettings>

namespace {

constexpr const char* kApOpt = "ApOpt";
constexpr const char* kParam = "Param";

// A missing key, or one that cannot be converted to an integer, gives the fallback.
std::int32_t ReadInt(QSettings& s, const char* key, std::int32_t fallback) {
  const QVariant v = s.value(key);
  if (!v.isValid()) return fallback;
  bool ok = false;
  const int value = v.toInt(&ok);
  return ok ? value : fallback;
}

// Only a 4-byte value is a colour; anything else gives the default.
ColorRef ReadColor(QSettings& s, const char* key, ColorRef fallback) {
  const QVariant v = s.value(key);
  if (v.typeId() != QMetaType::QByteArray) return fallback;
  const QByteArray bytes = v.toByteArray();
  if (bytes.size() != 4) return fallback;
  ColorRef c = 0;
  // Byte 0 is the lowest, so bytes 10 20 30 00 (hex) give 0x00302010; ColorBytes writes the same
  // order back.
  for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<std::uint8_t>(bytes[i]);
  return c;
}

QByteArray ColorBytes(ColorRef c) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return bytes;
}

bool Flush(QSettings& s) {
  // status reports any access or format error met during the sync.
  s.sync();
  return s.status() == QSettings::NoError;
}

}  // namespace

CKarvoDoc::CKarvoDoc(std::string documentsFolder) : m_documentsFolder(std::move(documentsFolder)) {}

std::unique_ptr<QSettings> CKarvoDoc::OpenSettings() {
  return std::make_unique<QSettings>(QStringLiteral("OstrelApps"), QStringLiteral("Karvo"));
}

bool CKarvoDoc::OnNewDocument() {
  m_apOpt.reserved = 0;
  LoadSettings();
  // The fallback is held in memory only and is not written to the settings.
  if (m_saveFolder.empty()) m_saveFolder = m_documentsFolder;
  return true;
}

void CKarvoDoc::LoadSettings() {
  const SApOpt defaults;
  auto s = OpenSettings();
  s->beginGroup(kApOpt);
  m_apOpt.spdWarnLvl = ReadInt(*s, "SpdWarnLvl", defaults.spdWarnLvl);
  m_apOpt.splLnColor = ReadColor(*s, "SplLnColor", defaults.splLnColor);
  m_apOpt.splLnThick = ReadInt(*s, "SplLnThick", defaults.splLnThick);
  m_apOpt.splMoveStep = ReadInt(*s, "SplMoveStep", defaults.splMoveStep);
  m_apOpt.splSizeStep = ReadInt(*s, "SplSizeStep", defaults.splSizeStep);
  m_showPicks = ReadInt(*s, "PickShow", 0) != 0;
  s->endGroup();
  s->beginGroup(kParam);
  // A missing key reads as an empty string, which OnNewDocument then replaces.
  m_saveFolder = s->value("SaveFolder").toString().toStdString();
  s->endGroup();
}

bool CKarvoDoc::SaveSettings(const SApOpt& values) {
  // The in-memory options change even when the write fails.
  m_apOpt = values;
  auto s = OpenSettings();
  s->beginGroup(kApOpt);
  s->setValue("SpdWarnLvl", values.spdWarnLvl);
  s->setValue("SplLnColor", ColorBytes(values.splLnColor));
  s->setValue("SplLnThick", values.splLnThick);
  s->setValue("SplMoveStep", values.splMoveStep);
  s->setValue("SplSizeStep", values.splSizeStep);
  s->endGroup();
  return Flush(*s);
}

bool CKarvoDoc::WriteSaveFolder(const std::string& folder) {
  m_saveFolder = folder;
  auto s = OpenSettings();
  // The "Param/" prefix puts the key in the same group that LoadSettings reads.
  s->setValue(QStringLiteral("Param/SaveFolder"), QString::fromStdString(folder));
  return Flush(*s);
}

std::int32_t CKarvoDoc::ReadDispWid() const {
  auto s = OpenSettings();
  s->beginGroup(kApOpt);
  // A missing or non-numeric value reads as 0, which lets the display recommendation be shown.
  return ReadInt(*s, "DispWid", 0);
}

bool CKarvoDoc::WriteDispWid(std::int32_t logicalWidth) {
  auto s = OpenSettings();
  s->setValue(QStringLiteral("ApOpt/DispWid"), logicalWidth);
  return Flush(*s);
}
