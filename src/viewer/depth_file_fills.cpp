/*
 * Reads a run's depth file beside its record and reports the filled ranges it lists. Three
 * outcomes are kept apart: no file gives all defaults, a file that fails to open or to parse as a
 * JSON object sets the error, and a parsed file sets depthFile whether or not its ranges key
 * reads.
 */
#include "viewer/depth_file_fills.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <climits>
#include <optional>

#include "record/filled_ranges.h"

SViewerDepthFills ParseDepthFileFills(const QByteArray& json) {
  SViewerDepthFills fills;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    fills.error = error.errorString();
    return fills;
  }
  fills.depthFile = true;
  // The same reading as the export's and the report's: a damaged key counts as not listed.
  const std::optional<std::vector<SFilledDepths>> ranges = ParseFilledRanges(json.toStdString());
  if (!ranges) return fills;
  fills.listed = true;
  std::int64_t total = 0;
  for (const SFilledDepths& r : *ranges) {
    // The ends are put in order and counts are capped at INT_MAX; for example, first 5000 and last
    // 3000 become 3000..5000.
    SFilledRange range{std::min(r.firstUm, r.lastUm), std::max(r.firstUm, r.lastUm),
                       static_cast<int>(std::min<std::int64_t>(r.count, INT_MAX))};
    total += range.count;
    fills.ranges.push_back(range);
  }
  // The sum is kept in 64 bits, so many capped counts cannot overflow before the final cap.
  fills.lines = static_cast<int>(std::min<std::int64_t>(total, INT_MAX));
  return fills;
}

SViewerDepthFills ReadDepthFileFills(const QString& recordPath) {
  const QFileInfo record(recordPath);
  // Example: /runs/012.vorlx looks for /runs/012.json.
  QFile file(record.dir().filePath(record.completeBaseName() + QStringLiteral(".json")));
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    SViewerDepthFills fills;
    fills.error = file.errorString();
    return fills;
  }
  // A depth file is one short line; anything far larger is not one.
  return ParseDepthFileFills(file.read(4 * 1024 * 1024));
}
