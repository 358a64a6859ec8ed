#pragma once
// The settings document: the few display preferences and the record folder,
// loaded once at start-up from the per-user settings and written only when
// a dialog asks for it. It never reads or writes a file of its own.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/color_ref.h"

class QSettings;

// The "ApOpt" values the scan setup dialog edits and saves as one record.
struct SApOpt {
  std::int32_t spdWarnLvl = 80;
  std::int32_t reserved = 0;
  ColorRef splLnColor = 0x0000FFFF;
  std::int32_t splLnThick = 3;
  std::int32_t splMoveStep = 5;
  std::int32_t splSizeStep = 5;
  bool operator==(const SApOpt&) const = default;
};

// The last confirmed setup's job name, operator and hole diameter, group
// "LastSetup" (keys "JobName", "Operator", "HoleDiam"): the next start offers
// them again. The hole number is never kept (it would name the next hole's file).
struct SLastSetup {
  std::string jobName;       // UTF-8
  std::string operatorName;  // UTF-8
  double holeDiameterMm = 40.0;
  bool operator==(const SLastSetup&) const = default;
};

class CKarvoDoc {
 public:
  // documentsFolder stands in for an empty record folder.
  explicit CKarvoDoc(std::string documentsFolder = {});
  virtual ~CKarvoDoc() = default;
  CKarvoDoc(const CKarvoDoc&) = delete;
  CKarvoDoc& operator=(const CKarvoDoc&) = delete;

  // The new-document hook: clears the reserved word and loads every value.
  bool OnNewDocument();
  void LoadSettings();
  // Copies the record in and writes the five "ApOpt" values; the record
  // folder and "DispWid" are left alone. False when the store cannot be written.
  [[nodiscard]] bool SaveSettings(const SApOpt& values);

  const SApOpt& ApOpt() const { return m_apOpt; }
  // "ApOpt/PickShow": planar features drawn on the run's strip as they are found (off unless set).
  bool ShowPicksOnStrip() const { return m_showPicks; }
  std::int32_t SpdWarnLvl() const { return m_apOpt.spdWarnLvl; }
  ColorRef SplLnColor() const { return m_apOpt.splLnColor; }
  std::int32_t SplLnThick() const { return m_apOpt.splLnThick; }
  std::int32_t SplMoveStep() const { return m_apOpt.splMoveStep; }
  std::int32_t SplSizeStep() const { return m_apOpt.splSizeStep; }

  // Record folder, UTF-8, with a trailing '/' (added when the stored setting
  // lacks it; the store itself is rewritten only by WriteSaveFolder).
  const std::string& SaveFolder() const { return m_saveFolder; }
  // Keeps the folder and writes "Param/SaveFolder"; false when the store cannot be written.
  [[nodiscard]] bool WriteSaveFolder(const std::string& folder);

  const SLastSetup& LastSetup() const { return m_lastSetup; }
  // Writes the group "LastSetup". False, with nothing written, when a text is
  // not one CP932 can hold or the store cannot be written.
  [[nodiscard]] bool WriteLastSetup(const SLastSetup& setup);

  // "ApOpt/DispWid", read and written by the main frame's display check.
  std::int32_t ReadDispWid() const;
  [[nodiscard]] bool WriteDispWid(std::int32_t logicalWidth);

  // Where the settings live: QSettings("OstrelApps", "Karvo").
  static std::unique_ptr<QSettings> OpenSettings();

 private:
  std::string m_documentsFolder;
  SApOpt m_apOpt;
  bool m_showPicks = false;
  std::string m_saveFolder;
  SLastSetup m_lastSetup;
};
