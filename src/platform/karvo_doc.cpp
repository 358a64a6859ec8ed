/*
 * Reads and writes the program's per-user settings through QSettings. LoadSettings fills the ApOpt
 * record, the pick flag, the record folder and the last setup, each value falling back to a
 * default when its key is missing or unreadable. The write methods update the member they mirror
 * (WriteDispWid has none), write their keys, then sync. Every method opens its own QSettings
 * through OpenSettings and drops it on return, so no settings object is shared between calls.
 * Colours are stored as four low-byte-first bytes, and last-setup texts are kept only when CP932
 * can encode them.
 */
#include "platform/karvo_doc.h"

#include <QByteArray>
#include <QSettings>
#include <cmath>

#include "platform/cnv_mbc_uni.h"

namespace {

constexpr const char* kApOpt = "ApOpt";
constexpr const char* kParam = "Param";
constexpr const char* kLastSetup = "LastSetup";

// True when CCnvMbcUni accepts the UTF-8 text; LoadSettings and WriteLastSetup both use it to
// decide whether a text is kept.
bool Cp932Holds(const std::string& utf8) {
  CCnvMbcUni text;
  return text.SetUtf8(utf8);
}

// A missing key and a value that does not convert to an integer (such as a word stored by hand)
// both give the fallback.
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
  // Byte 0 is the lowest: the bytes FF FF 00 00 give 0x0000FFFF, the default line colour.
  for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<std::uint8_t>(bytes[i]);
  return c;
}

// The inverse of ReadColor, so a saved colour reads back unchanged.
QByteArray ColorBytes(ColorRef c) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return bytes;
}

// The status after sync is what tells the caller whether the values reached the store.
bool Flush(QSettings& s) {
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
  // The fallback is used as given; the trailing '/' that LoadSettings adds applies only to a
  // stored folder.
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
  m_saveFolder = s->value("SaveFolder").toString().toStdString();
  // Files and the numbering must look in the same folder.
  if (!m_saveFolder.empty() && m_saveFolder.back() != '/') m_saveFolder += '/';
  s->endGroup();
  // Reset first, so a rejected text stays empty and a bad diameter stays 40.0 instead of keeping a
  // value from an earlier load.
  m_lastSetup = SLastSetup{};
  s->beginGroup(kLastSetup);
  // A text CP932 cannot hold is not offered (the record file could not store it).
  const std::string job = s->value("JobName").toString().toStdString();
  const std::string name = s->value("Operator").toString().toStdString();
  if (Cp932Holds(job)) m_lastSetup.jobName = job;
  if (Cp932Holds(name)) m_lastSetup.operatorName = name;
  bool ok = false;
  const double diameter = s->value("HoleDiam").toDouble(&ok);
  // Zero, negative, NaN and infinite diameters are ignored.
  if (ok && std::isfinite(diameter) && diameter > 0.0) m_lastSetup.holeDiameterMm = diameter;
  s->endGroup();
}

bool CKarvoDoc::WriteLastSetup(const SLastSetup& setup) {
  // Returns before the member changes, so a text CP932 cannot hold leaves both the memory and the
  // store as they were.
  if (!Cp932Holds(setup.jobName) || !Cp932Holds(setup.operatorName)) return false;
  m_lastSetup = setup;
  auto s = OpenSettings();
  s->beginGroup(kLastSetup);
  s->setValue("JobName", QString::fromStdString(setup.jobName));
  s->setValue("Operator", QString::fromStdString(setup.operatorName));
  s->setValue("HoleDiam", setup.holeDiameterMm);
  s->endGroup();
  return Flush(*s);
}

bool CKarvoDoc::SaveSettings(const SApOpt& values) {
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
  // The folder is stored exactly as given; a missing '/' is only added by the next LoadSettings.
  s->setValue(QStringLiteral("Param/SaveFolder"), QString::fromStdString(folder));
  return Flush(*s);
}

std::int32_t CKarvoDoc::ReadDispWid() const {
  auto s = OpenSettings();
  s->beginGroup(kApOpt);
  return ReadInt(*s, "DispWid", 0);
}

bool CKarvoDoc::WriteDispWid(std::int32_t logicalWidth) {
  auto s = OpenSettings();
  s->setValue(QStringLiteral("ApOpt/DispWid"), logicalWidth);
  return Flush(*s);
}
